// The preset list: built-in presets, ids, selection, deletion and what goes to Font.xml.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"
#include "text/FontPresetList.h"

namespace {

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

// Checks the preset list through its public calls: two locked built-ins with ids 0 and 1 come
// first, and user presets follow them. ResetBuiltins runs first in the lists under test, since the
// other calls build on those two entries. The tests keep position and id apart: adding returns a
// position, removal takes a position, and selection takes an id. WindowFont and UserFormat supply
// the formats, with the height serving to tell presets apart, and Ids shows the order. Saving and
// loading pass through a temporary folder.
LOGFONTW WindowFont()
{
    LOGFONTW lf;
    lf.lfHeight = 13;
    lf.lfWeight = 400;
    // Ten bytes are the four letters and the terminator at two bytes each.
    std::memcpy(lf.lfFaceName, u"Sans", 10);
    return lf;
}

// The line word follows the height, so a height of 20 gives a line word of 24.
WordsFormat UserFormat(int32_t height)
{
    WordsFormat f;
    f.font = WindowFont();
    f.font.lfHeight = height;
    f.lineWord = height + 4;
    return f;
}

// Returns the ids in list order, so a test sees both which presets exist and where they stand.
std::vector<int32_t> Ids(const FontPresetList& list)
{
    std::vector<int32_t> ids;
    for (size_t i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).fontId);
    return ids;
}

TEST(FontPresetList, BuiltinsComeFromTheWindowFontAndThenTheFramesFormat)
{
    FontPresetList list;
    list.ResetBuiltins(WindowFont());
    ASSERT_EQ(list.Count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const FontPreset& p = list.At(i);
        EXPECT_EQ(p.fontId, int32_t(i));
        EXPECT_TRUE(p.locked);
        EXPECT_EQ(p.format.colour, 0xFF000000u);
        // With no frame format given yet, the line word is simply the window font's height of 13.
        EXPECT_EQ(p.format.lineWord, 13);
        EXPECT_EQ(p.format.spacing, 0);
        EXPECT_EQ(p.format.flags, 0u);
    }

    WordsFormat frame = UserFormat(16);
    frame.spacing = 2;
    frame.lineWord = 19;
    ASSERT_EQ(list.ApplyFormatToBuiltins(frame), 0);
    // A byte comparison covers the whole record, so the first built-in has to be an exact copy of
    // the frame's format.
    EXPECT_EQ(std::memcmp(&list.At(0).format, &frame, sizeof frame), 0);
    EXPECT_EQ(list.At(1).format.direction, kDirectionVertical);
    // The frame's own spacing of 2 does not reach the vertical preset.
    EXPECT_EQ(list.At(1).format.spacing, 19);   // the column width is the line height
    EXPECT_EQ(list.At(1).format.lineWord, 19);

    // ResetBuiltins was not called on this list, so there is nothing to apply the format to.
    FontPresetList empty;
    EXPECT_EQ(empty.ApplyFormatToBuiltins(frame), -1);
}

TEST(FontPresetList, UserIdsAreTheLowestFreeAndNewPresetsGoToTheEnd)
{
    FontPresetList list;
    list.ResetBuiltins(WindowFont());
    // The returned value is the position, which equals the id only while nothing has been removed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.AddUserPreset(UserFormat(20 + i)), 2 + i);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    EXPECT_EQ(list.RemoveAt(3), 0);   // id 3
    EXPECT_FALSE(list.IsIdInUse(3));
    // Id 3 is free again and is reused, but the preset goes to the end: position 4, id 3.
    EXPECT_EQ(list.AddUserPreset(UserFormat(30)), 4);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 1, 2, 4, 3}));

    EXPECT_EQ(list.RemoveAt(0), -1);   // built in
    EXPECT_EQ(list.RemoveAt(1), -1);
    EXPECT_EQ(list.RemoveAt(99), -1);

    // Adds until the list refuses, so the loop ends only because the list has a limit. The 256
    // entries include the two built-ins.
    while (list.AddUserPreset(UserFormat(12)) >= 0) {
    }
    EXPECT_EQ(list.Count(), 256u);
    EXPECT_EQ(list.AddUserPreset(UserFormat(12)), -1);
}

TEST(FontPresetList, SelectionFollowsIdsAndDeletion)
{
    FontPresetList list;
    list.ResetBuiltins(WindowFont());
    list.AddUserPreset(UserFormat(20));
    list.AddUserPreset(UserFormat(22));
    EXPECT_EQ(list.SelectByFontId(3), 0);
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_TRUE(list.At(3).selected);
    EXPECT_EQ(list.SelectByFontId(0), 0);
    EXPECT_FALSE(list.At(3).selected);
    EXPECT_TRUE(list.At(0).selected);
    // An id that is not in the list does more than fail: it also clears the selection that was
    // there.
    EXPECT_EQ(list.SelectByFontId(77), -1);
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_FALSE(list.At(0).selected);

    list.SelectByFontId(2);
    list.At(2).deleteRequested = true;
    EXPECT_EQ(list.FirstDeleteRequested(), 2);
    // The preset with id 3 moves down into position 2, and must not take over the selection or the
    // delete request of the one removed.
    EXPECT_EQ(list.RemoveAt(2), 0);
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_EQ(list.FirstDeleteRequested(), -1);
}

TEST(FontPresetList, StoredPresetsNeverTakeATakenOrForeignId)
{
    FontPresetList list;
    list.ResetBuiltins(WindowFont());
    EXPECT_EQ(list.AddStoredPreset(5, UserFormat(20)), 2);
    // Ids 0 and 1 belong to the built-ins, 5 was just taken, and 256, 300 and -5 lie outside 0 to
    // 255.
    for (int32_t id : {0, 1, 5, 256, 300, -5}) EXPECT_EQ(list.AddStoredPreset(id, UserFormat(20)), -1) << id;
    // The new preset takes id 2, the gap below the stored 5, and stands after it at position 3.
    EXPECT_EQ(list.AddUserPreset(UserFormat(20)), 3);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 1, 5, 2}));
}

TEST(FontPresetList, SaveWritesUserPresetsAndKeepsDeletionsDeleted)
{
    TempDir dir;
    const WString path = dir.File(u"Font.xml");
    const std::string native = dir.Native() + "/Font.xml";

    // Only the built-in presets: an older file is left as it was.
    WriteFileBytes(native, "old");
    FontPresetList builtins;
    builtins.ResetBuiltins(WindowFont());
    // The result 1 means nothing was written, while 0 means the file was saved.
    EXPECT_EQ(builtins.SaveFile(path), 1);
    EXPECT_EQ(ReadFileBytes(native), "old");

    FontPresetList list;
    list.ResetBuiltins(WindowFont());
    list.AddUserPreset(UserFormat(20));
    list.AddUserPreset(UserFormat(24));
    list.AddUserPreset(UserFormat(28));
    // Position 3 holds id 3 with height 24, so ids 2 and 4 go to the file.
    list.RemoveAt(3);
    ASSERT_EQ(list.SaveFile(path), 0);

    FontPresetList again;
    again.ResetBuiltins(WindowFont());
    again.AddUserPreset(UserFormat(40));   // id 2 is taken before the file is read
    // The result counts the presets taken in. The file's id 2 is refused because it is in use, and
    // id 4 with height 28 is added.
    EXPECT_EQ(again.LoadFile(path), 1);
    EXPECT_EQ(Ids(again), (std::vector<int32_t>{0, 1, 2, 4}));
    EXPECT_EQ(again.At(3).format.font.lfHeight, 28);

    // Everything deleted: the file is written empty, so nothing comes back.
    FontPresetList loaded;
    loaded.ResetBuiltins(WindowFont());
    ASSERT_EQ(loaded.LoadFile(path), 2);
    while (loaded.Count() > 2) loaded.RemoveAt(2);
    // This list holds only built-ins, like the first one in this test, yet it must write, because
    // its user presets were loaded and then removed.
    ASSERT_EQ(loaded.SaveFile(path), 0);
    FontPresetList after;
    after.ResetBuiltins(WindowFont());
    EXPECT_EQ(after.LoadFile(path), 0);
}

TEST(FontPresetList, LightColourRule)
{
    struct Case {
        uint32_t colour;
        bool light;
    };
    // Red, green and blue must each be at least 0xD3 (211); one channel at 0xD2 is enough to fail.
    // Alpha plays no part, as the entry with 0x32 shows.
    for (const Case& c : {Case{0xFFFFFFFFu, true}, Case{0x32D3D3D3u, true}, Case{0xFFD2FFFFu, false},
                          Case{0xFFFFD2FFu, false}, Case{0xFFFFFFD2u, false}, Case{0xFF000000u, false}}) {
        WordsFormat f;
        f.colour = c.colour;
        // The flag starts as the opposite of the expected answer, so the call has to set it in one
        // case and clear it in the other.
        f.flags = c.light ? 0 : kFormatLightColour;
        UpdateLightFlag(f);
        EXPECT_TRUE(f.flags & kFormatLightTested);
        EXPECT_EQ((f.flags & kFormatLightColour) != 0, c.light) << std::hex << c.colour;
    }
}

}   // namespace
