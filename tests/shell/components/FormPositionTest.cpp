// Window positions through the settings store, over an in-memory registry.
#include "shell/FormPosition.h"
#include "engine/Registry.h"
#include "tests/engine/RecordsFixture.h"

#include <gtest/gtest.h>

namespace {

using FormPosition = RecordsFixture;

// A primary monitor of 1920 x 1080 and, in some rows, a second one of 1280 x 1024 to its left.
constexpr TScreenArea OneMonitor{0, 0, 1920, 1080};
// Fields are left, top, width and height, so this area spans x from -1280 to 1920: the second
// monitor's 1280 plus the primary's 1920.
constexpr TScreenArea TwoMonitors{-1280, 0, 3200, 1080};

// A trailing underscore and number go: Form_Download_12 becomes Form_Download and A_1 becomes A.
// Form_1234 keeps its number, so not every trailing "_digits" is cut. An empty name stays empty.
TEST(FormPositionName, TrimmingDropsTheNumberOfAFurtherInstance) {
    const struct {
        const char* name;
        const char* trimmed;
    } rows[] = {
        {"Form_Main", "Form_Main"},
        {"Form_Download", "Form_Download"},
        {"Form_Download_1", "Form_Download"},
        {"Form_Download_12", "Form_Download"},
        {"Form_DragAndDropBox", "Form_DragAndDropBox"},
        {"Form_AddURL", "Form_AddURL"},
        {"Form_1234", "Form_1234"},
        {"A_1", "A"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TrimFormName(row.name), row.trimmed) << row.name;
    // The section is the trimmed name followed by " Position".
    EXPECT_EQ(PositionSection("Form_Download_3"), "Form_Download Position");
}

TEST_F(FormPosition, SaveAndLoadGoThroughTheFormsSection) {
    // These defaults stand in for any size the load refuses. The stored left and top are still
    // used.
    const TFormPlacement defaults{10, 20, 300, 200};
    const struct {
        const char* what;
        TFormPlacement saved;
        TScreenArea screen;
        TFormPlacement loaded;
    } rows[] = {
        {"normal", {100, 50, 640, 480}, OneMonitor, {100, 50, 640, 480}},
        {"on a second monitor left of the first",
         {-1000, 40, 800, 600},
         TwoMonitors,
         {-1000, 40, 800, 600}},
        {"zero width and height keep the defaults",
         {100, 50, 0, 0},
         OneMonitor,
         {100, 50, 300, 200}},
        {"negative sizes keep the defaults", {100, 50, -640, -1}, OneMonitor, {100, 50, 300, 200}},
        {"larger than the virtual screen keeps the defaults",
         {0, 0, 5000, 4000},
         OneMonitor,
         {0, 0, 300, 200}},
    };
    // All rows write to the same section, each overwriting the last, so each load sees only its
    // own row's values.
    for (const auto& row : rows) {
        SavePlacement("Form_AddURL", row.saved);
        // The 5000 by 4000 row is wider than the 1920 of OneMonitor, so the load falls back to 300
        // by 200.
        const TFormPlacement loaded = LoadPlacement("Form_AddURL", defaults, row.screen);
        EXPECT_EQ(loaded.Left, row.loaded.Left) << row.what;
        EXPECT_EQ(loaded.Top, row.loaded.Top) << row.what;
        EXPECT_EQ(loaded.Width, row.loaded.Width) << row.what;
        EXPECT_EQ(loaded.Height, row.loaded.Height) << row.what;
        // No row saves a maximised or minimised state, so every load comes back Normal.
        EXPECT_EQ(loaded.State, TPlacementState::Normal) << row.what;
    }
    // The last row's 5000 is still stored, so oversized values are refused only on loading, not on
    // saving.
    EXPECT_EQ(ReadInteger("Form_AddURL Position", "Width", 0), 5000) << "what was saved is stored";
}

TEST_F(FormPosition, AMaximisedWindowKeepsItsLastNormalBoundsAndOpensMaximised) {
    SavePlacement("Form_Main", {100, 50, 640, 480});
    // The maximised save keeps the earlier normal bounds (100, 50, 640 by 480) instead of the 1920
    // by 1080 passed with it. Those bounds are what the load returns.
    SavePlacement("Form_Main", {0, 0, 1920, 1080, TPlacementState::Maximized});
    const TFormPlacement loaded = LoadPlacement("Form_Main", {}, OneMonitor);
    EXPECT_EQ(loaded.State, TPlacementState::Maximized);
    EXPECT_EQ(loaded.Width, 640);
    EXPECT_EQ(loaded.Left, 100);
    EXPECT_TRUE(ReadBool("Form_Main Position", "Maximized", false));
    // Each save writes both flags, so after a maximised save Minimized reads false.
    EXPECT_FALSE(ReadBool("Form_Main Position", "Minimized", true));

    // A minimised save sets Minimized and clears Maximized. The load still gives Normal and the
    // normal width of 640.
    SavePlacement("Form_Main", {0, 0, 160, 30, TPlacementState::Minimized});
    const TFormPlacement again = LoadPlacement("Form_Main", {}, OneMonitor);
    EXPECT_EQ(again.State, TPlacementState::Normal) << "a window never opens minimised";
    EXPECT_EQ(again.Width, 640);
    EXPECT_TRUE(ReadBool("Form_Main Position", "Minimized", false));
    EXPECT_FALSE(ReadBool("Form_Main Position", "Maximized", true));
}

TEST_F(FormPosition, NothingStoredGivesTheDefaults) {
    // With no section stored, all four default values come back unchanged.
    const TFormPlacement loaded = LoadPlacement("Form_Viewer", {7, 8, 300, 200}, OneMonitor);
    EXPECT_EQ(loaded.Left, 7);
    EXPECT_EQ(loaded.Top, 8);
    EXPECT_EQ(loaded.Width, 300);
    EXPECT_EQ(loaded.Height, 200);
    // Loading with nothing stored leaves no key behind.
    EXPECT_FALSE(Registry->KeyExists("\\Software\\Brio Downloader\\Form_Viewer Position"))
        << "reading creates nothing";
}

// The last two arguments, 112 by 27, are the smallest size allowed. The return value tells whether
// the placement was changed.
TEST(FormPositionRescue, APlacementOffTheScreenOrOfAnUnusableSizeComesBack) {
    const struct {
        const char* what;
        TFormPlacement placement;
        TScreenArea screen;
        bool moved;
        TFormPlacement rescued;
    } rows[] = {
        {"on screen stays", {100, 100, 640, 480}, OneMonitor, false, {100, 100, 640, 480}},
        {"partly off the left edge stays",
         {-600, 100, 640, 480},
         OneMonitor,
         false,
         {-600, 100, 640, 480}},
        {"right of the screen", {3000, 100, 640, 480}, OneMonitor, true, {1, 1, 640, 480}},
        {"below the screen", {100, 1080, 640, 480}, OneMonitor, true, {1, 1, 640, 480}},
        {"left of the screen", {-640, 100, 640, 480}, OneMonitor, true, {1, 1, 640, 480}},
        {"above the screen", {100, -480, 640, 480}, OneMonitor, true, {1, 1, 640, 480}},
        {"on the second monitor stays",
         {-1000, 100, 640, 480},
         TwoMonitors,
         false,
         {-1000, 100, 640, 480}},
        {"left of the second monitor", {-2000, 100, 640, 480}, TwoMonitors, true, {1, 1, 640, 480}},
        {"zero size", {100, 100, 0, 0}, OneMonitor, true, {1, 1, 112, 27}},
        {"negative size", {100, 100, -50, -20}, OneMonitor, true, {1, 1, 112, 27}},
        {"larger than the screen", {0, 0, 4000, 3000}, OneMonitor, true, {1, 1, 1920, 1080}},
    };
    for (const auto& row : rows) {
        TFormPlacement placement = row.placement;
        EXPECT_EQ(RescuePlacement(placement, row.screen, 112, 27), row.moved) << row.what;
        EXPECT_EQ(placement.Left, row.rescued.Left) << row.what;
        EXPECT_EQ(placement.Top, row.rescued.Top) << row.what;
        EXPECT_EQ(placement.Width, row.rescued.Width) << row.what;
        EXPECT_EQ(placement.Height, row.rescued.Height) << row.what;
    }
}

// Windows step by 30 pixels, the third argument, until they are clear of the others. "On a free
// place" overlaps the first window's area yet stays, so overlap in area alone does not move a
// window.
TEST(FormPositionCascade, AWindowOpeningOnAnotherMovesClearOfIt) {
    const std::vector<TFormPlacement> two{{100, 100, 400, 300}, {130, 130, 400, 300}};
    const struct {
        const char* what;
        TFormPlacement placement;
        std::vector<TFormPlacement> others;
        bool moved;
        int left, top;
    } rows[] = {
        {"alone stays", {100, 100, 400, 300}, {}, false, 100, 100},
        {"on a free place stays", {300, 100, 400, 300}, two, false, 300, 100},
        {"on the first moves one step", {100, 100, 400, 300}, {two[0]}, true, 130, 130},
        {"on two in a cascade moves past both", {100, 100, 400, 300}, two, true, 160, 160},
        {"at the screen's corner stays on it",
         {1500, 760, 400, 300},
         {{1500, 760, 400, 300}},
         false,
         1500,
         760},
        {"near the corner moves as far as fits",
         {1480, 740, 400, 300},
         {{1480, 740, 400, 300}, {1510, 770, 400, 300}},
         true,
         1510,
         770},
    };
    for (const auto& row : rows) {
        TFormPlacement placement = row.placement;
        EXPECT_EQ(CascadePlacement(placement, row.others, 30, OneMonitor), row.moved) << row.what;
        EXPECT_EQ(placement.Left, row.left) << row.what;
        EXPECT_EQ(placement.Top, row.top) << row.what;
        // Cascading only shifts a window; its size is never changed.
        EXPECT_EQ(placement.Width, 400) << row.what;
    }
}

} // namespace
