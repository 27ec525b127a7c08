// The LineColor.xml fuzz checks, replayed over the seeds and over every input the fuzzer once
// kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/LineColorFuzzChecks.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the checks on each entry of the folder and returns how many ran. A missing folder counts as
// 0, where directory_iterator would throw.
int Replay(const std::filesystem::path& folder)
{
    int replayed = 0;
    if (!std::filesystem::is_directory(folder)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = quorlen_test::ReadFileBytes(entry.path().string());
        line_color_fuzz::CheckLineColorXml(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    return replayed;
}

TEST(LineColorFuzzRegression, SeedsAndKeptInputsPassTheFuzzChecks)
{
    const std::filesystem::path data(QUORLEN_TEST_DATA);
    // The corpus is found by going three levels up from the test data folder.
    const std::filesystem::path corpus = data.parent_path().parent_path().parent_path() / "fuzz" / "corpus";
    EXPECT_GE(Replay(corpus / "linecolor"), 3);
    // The count is not tested, so this folder may be missing or empty.
    Replay(data / "fuzz-linecolor");
}

}   // namespace
