// Inputs that the fuzz target once failed on, replayed through the same checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/XmlFuzz.cpp"
#include "tests/support/TestSupport.h"

TEST(FuzzRegression, SavedInputsPassTheFuzzChecks)
{
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORLEN_TEST_DATA)) {
        if (entry.path().filename().string().rfind("fuzz-", 0) != 0) continue;
        std::string bytes = quorlen_test::ReadFileBytes(entry.path().string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
