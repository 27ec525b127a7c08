// Per-user profile values under the key "Quorlen" (QSettings' native format on Linux, a file under
// ~/.config/Quorlen), and the recent-file list kept there.
#pragma once

#include <vector>

#include "platform/Text.h"

int GetProfileInt(const char* section, const char* entry, int defaultValue);
bool WriteProfileInt(const char* section, const char* entry, int value);
WString GetProfileString(const char* section, const char* entry, const WString& defaultValue);
bool WriteProfileString(const char* section, const char* entry, const WString& value);

// Tests keep their values in a file of their own (an empty text restores the user's store).
void SetSettingsFileForTest(const WString& path);

// The recent-file list: newest first, at most maxEntries, no duplicates (compared exactly).
class RecentFileList {
public:
    explicit RecentFileList(int maxEntries = 4) : max_(maxEntries) {}
    void Load();   // from the group "Recent File List", entries File1..FileN
    void Save() const;
    void Add(const WString& path);   // moves an existing entry to the top
    void Remove(size_t index);
    const std::vector<WString>& Items() const { return items_; }

private:
    int max_;
    std::vector<WString> items_;
};
