// A download whose part file stops taking bytes (a full disk), under the real coordinator
// and its real download window over a scripted part downloader: while the retry counts down
// the window says why, and neither it nor the status bar shows a rate or a time left.
#include "engine/LocalDownloadInfo.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "shell/DownloadDialogs.h"
#include "shell/DownloadWindowLinks.h"
#include "shell/StatusBarTexts.h"
#include "tests/shell/ScriptedDownloadsFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string DiskFull = "There is not enough space on the disk.";

class WriteFailureTest : public ScriptedDownloadsFixture {
  protected:
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        WriteBool(OptionsSection, "ShowDownloadWindow", true);
        WriteInteger(OptionsSection, "SplitParts", 1);
        TDownloadSystemLinks links = Links.Links();
        links.Windows = &Dialogs;
        System = std::make_unique<TDownloadSystem>(std::move(links));
    }
    TForm_Download* Window() const {
        TDownloadForms* forms = System->FindDownloadForms(1);
        auto* link =
            forms ? dynamic_cast<TDownloadWindowLink*>(forms->DownloadForm.get()) : nullptr;
        return link ? &link->Form() : nullptr;
    }

    TDownloadDialogs Dialogs;
};

TEST_F(WriteFailureTest, TheCountdownSaysWhyAndShowsNoRateOrTimeLeft) {
    TLocalDownloadinfo* info = Add("file.bin");
    TFakePartDownloader* part = Part(info);
    ASSERT_NE(part, nullptr);
    part->Connect();
    part->Answer(20000000);
    part->Data(7000000);
    Tick();
    TForm_Download* form = Window();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_NE(form->Label_TransferRate->Caption(), "") << "a running download shows its rate";

    part->WriteFails(DiskFull);
    Services->Loop->Run();
    Tick();
    // The system's reason is cut so the countdown stays in sight.
    const std::string status = form->Label_Status->Caption();
    EXPECT_TRUE(status.starts_with(WriteFailureStatus("There is"))) << status;
    EXPECT_TRUE(status.ends_with("... (29)")) << status;
    TBitmap measure;
    measure.Canvas().Font().Assign(form->Label_Status->Font());
    EXPECT_LE(measure.Canvas().TextWidth(status), form->Label_Status->Width());
    EXPECT_EQ(form->Label_TransferRate->Caption(), "");
    EXPECT_EQ(form->Label_TimeLeft->Caption(), "");
    const std::vector<TRateSample> samples = RateSamples(System->Downloaders);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(TotalTimeLeft(samples), "00:00:00");
    EXPECT_EQ(ReadDatFields(Store->Read(info->DatFileName()).value_or("")).Status, "Paused")
        << "a record keeps a status it can hold";
    HoldForScreenshot();
}

} // namespace
