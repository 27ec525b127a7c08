// Static tables of the XML library: encoding names and named character references.
#pragma once

#include <cstddef>

struct EncodingAlias {
    const char* name;   // lower case
    int codePage;
};
extern const EncodingAlias kEncodingAliases[];
extern const size_t kEncodingAliasCount;

struct EntityName {
    const char* name;
    unsigned codePoint;
};
extern const EntityName kEntityNames[];
extern const size_t kEntityNameCount;
