// The rubber band on the tree window: a band dragged through the last row and on below it
// selects exactly the rows whose content it touches, deselects the rows it leaves, and is
// painted as the blend colour at alpha 64 over whatever lies under it, framed.
#include "BandPixels.h"
#include "DrawTreeFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TBandScene : TTreeScene {
    TBandScene() : TTreeScene(300, 200) {
        IncludeSelection({TVTSelectionOption::toMultiSelect, TVTSelectionOption::toExtendedFocus,
                          TVTSelectionOption::toFullRowSelect});
        IncludePaint({TVTPaintOption::toPopupMode});
        tree->SetColor(clWhite);
        tree->Colors().SetSelectionRectangleBlendColor(clBlue);
        tree->Colors().SetSelectionRectangleBorderColor(clRed);
        tree->SetDrawSelectionMode(TVTDrawSelectionMode::smBlendedRectangle);
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = 60; };
        tree->SetRootNodeCount(5); // rows 0..90, content 22..82
        form.Show();
        PumpFor(30);
    }

    std::string Selected() {
        std::string text;
        int row = 1;
        for (PVirtualNode n = tree->GetFirstNoInit(); n; n = tree->GetNextNoInit(n), ++row)
            if (HasStates(n, nsSelected)) text += std::to_string(row);
        return text + " of " + std::to_string(tree->SelectedCount());
    }

    void MoveBand(int X, int Y) {
        if (tree->UpdateBandRect(X, Y)) tree->HandleDrawSelection();
    }
};

TEST(BandWindow, ThroughTheLastRowSelectsTheRowsUnderItAndIsBlended) {
    TBandScene scene;
    // Pressed below the last row, dragged up over rows 3 to 5.
    scene.tree->ArmBandSelection(200, 150, {});
    scene.tree->UpdateBandRect(10, 40);
    scene.tree->StartBandSelection();
    EXPECT_EQ(scene.Selected(), "345 of 3");
    // Down again past the bottom: every row left the band and lost its selection.
    scene.MoveBand(10, 199);
    EXPECT_EQ(scene.Selected(), " of 0");
    scene.MoveBand(10, 80);
    EXPECT_EQ(scene.Selected(), "5 of 1");

    TBitmap shot;
    scene.Print(shot);
    uint32_t blend = Pixel(clBlue);
    ExpectNear(shot.ScanLine(120)[150], Blended(Pixel(clWhite), blend), "below the rows");
    uint32_t selectedRow = shot.ScanLine(85)[5]; // row 5 left of the band
    ExpectNear(shot.ScanLine(85)[150], Blended(selectedRow, blend), "over the selected row");
    EXPECT_EQ(shot.ScanLine(80)[10], Pixel(clRed)) << "the band's left edge";
    EXPECT_EQ(shot.ScanLine(150)[250], Pixel(clWhite)) << "outside the band";

    scene.tree->EndBandSelection();
    scene.Print(shot);
    EXPECT_EQ(shot.ScanLine(120)[150], Pixel(clWhite)) << "the band is gone";
    EXPECT_EQ(scene.Selected(), "5 of 1");
}

} // namespace
