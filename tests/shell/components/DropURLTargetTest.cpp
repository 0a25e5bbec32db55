// The URL drop target under Wine: data objects handed to it as OLE would, and real OLE drags
// with the mouse from a second window of the test program.
#include "shell/components/DropURLTarget.h"

#include "gui/Bitmap.h"
#include "gui/DataObject.h"
#include "gui/Form.h"
#include "gui/ImageList.h"
#include "gui/OleDragDrop.h"
#include "gui/OleSession.h"
#include "runtime/Exception.h"
#include "tests/support/EndlessFormats.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

// Global memory of the given bytes.
HGLOBAL Block(const void* bytes, size_t size) {
    return GlobalFromBytes(bytes, size);
}

// The format is stored with the given index, where -1 means all. Passing TRUE makes the data
// object take ownership of the memory block, so the caller must not free it.
void Put(TDataObject& data, CLIPFORMAT format, HGLOBAL block, LONG index = -1) {
    FORMATETC etc = MakeFormatEtc(format, TYMED_HGLOBAL, index);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    ASSERT_EQ(data.SetData(&etc, &medium, TRUE), S_OK);
}

// A null format name stands for plain CF_TEXT. Any other name is registered, or looked up, as a
// clipboard format of that name.
void PutText(TDataObject& data, const char* formatName, const std::string& text, LONG index = -1) {
    const CLIPFORMAT format =
        formatName ? RegisteredClipboardFormat(formatName) : CLIPFORMAT(CF_TEXT);
    Put(data, format, GlobalFromText(text), index);
}

// A browser's link drag: the page title comes as the name of a shortcut file.
void PutDescriptor(TDataObject& data, const std::string& fileName) {
    // The value-initialised struct keeps a zero after at most MAX_PATH - 1 copied characters, so
    // the name is always terminated.
    FILEGROUPDESCRIPTORA group{};
    group.cItems = 1;
    std::strncpy(group.fgd[0].cFileName, fileName.c_str(), MAX_PATH - 1);
    Put(data, RegisteredClipboardFormat("FileGroupDescriptor"), Block(&group, sizeof(group)));
}

// The desktop's drag of files: a DROPFILES list of 8-bit names.
void PutFiles(TDataObject& data, const std::string& fileName) {
    // The header is zeroed, so fWide is 0 and the names are 8-bit. pFiles points just past the
    // header, where the names begin.
    std::string bytes(sizeof(DROPFILES), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(bytes.data());
    header->pFiles = sizeof(DROPFILES);
    bytes += fileName;
    // Two zeros end the list: one ends the single name and the second marks the end of all names.
    bytes.append(2, '\0');
    Put(data, CF_HDROP, Block(bytes.data(), bytes.size()));
}

// The file is written in binary into the temp folder and its full path is returned. Each test
// deletes what it made.
std::string TempFile(const std::string& name, const std::string& text) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One OLE session serves the whole suite. Each test gets a borderless teal form with a URL drop
// target registered on it. Every OnDrop is recorded, so a test can check that exactly one drop or
// none took place.
class DropURLTarget : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = std::make_unique<TOleSession>(); }
    static void TearDownTestSuite() { session_.reset(); }

    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetName("Form_Main");
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(420, 120, 220, 160);
        form->SetColor(clTeal);
        form->Show();
        target = std::make_unique<TDropURLTarget>(nullptr);
        target->Register(form.get());
        // Each drop stores the target's URL and title as they stand at drop time, along with the
        // effect it chose.
        target->OnDrop = [this](TComponent*, TShiftState, POINT, DWORD& effect) {
            drops.push_back({target->URL(), target->Title(), effect});
        };
        // Messages are pumped for 50 ms so the form is on screen before any drag reaches it.
        PumpFor(50);
    }
    void TearDown() override {
        // The target is destroyed before the form it is registered on.
        target.reset();
        form.reset();
    }

    // Enter and drop as OLE calls them, the cursor over the form; returns the drop effect.
    DWORD DropData(IDataObject* data, DWORD keys = 0) {
        // The point (110, 80) is the centre of the 220 x 160 form.
        const POINT screen = form->ClientToScreen({110, 80});
        const POINTL at{screen.x, screen.y};
        // Each step starts from all three effects offered, as a drag source would offer them.
        // DragEnter's answer is kept apart, so tests can check that a refusal shows from the first
        // moment the cursor enters.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        target->DragEnter(data, keys, at, &effect);
        enterEffect = effect;
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        target->DragOver(keys, at, &effect);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        target->Drop(data, keys, at, &effect);
        return effect;
    }

    struct TDrop {
        std::string url, title;
        DWORD effect;
    };
    std::unique_ptr<TForm> form;
    std::unique_ptr<TDropURLTarget> target;
    std::vector<TDrop> drops;
    DWORD enterEffect = 0;

  private:
    static inline std::unique_ptr<TOleSession> session_;
};

TEST_F(DropURLTarget, TakesTheUrlAndTitleOfEachKindOfData) {
    // The title is expected to come from this file's name without ".url": "Brio release".
    const std::string shortcut =
        TempFile("Brio release.url", "[InternetShortcut]\r\nURL=http://files.test/brio.zip\r\n");
    const std::string textFile = TempFile("notes.txt", "http://files.test/notes.zip");
    struct TRow {
        const char* what;
        std::function<void(TDataObject&)> fill;
        const char* url;
        const char* title;
    };
    // A browser link takes its title from the descriptor. HTML together with a URL takes the URL
    // as its title even though text is offered too. Editor text has its surrounding space and line
    // break trimmed. Shortcut contents are read from the FileContents format.
    const TRow rows[] = {
        {"a browser's link",
         [](TDataObject& d) {
             PutText(d, "UniformResourceLocator", "http://files.test/setup.exe");
             PutDescriptor(d, "Setup page.url");
         },
         "http://files.test/setup.exe", "Setup page"},
        {"HTML with a link, as a browser drags it",
         [](TDataObject& d) {
             PutText(d, "HTML Format",
                     "Version:0.9\r\n<a href=\"ftp://ftp.test/pub/tool.tgz\">the tool</a>");
             PutText(d, "UniformResourceLocator", "ftp://ftp.test/pub/tool.tgz");
             PutText(d, nullptr, "the tool");
         },
         "ftp://ftp.test/pub/tool.tgz", "ftp://ftp.test/pub/tool.tgz"},
        {"text from an editor",
         [](TDataObject& d) { PutText(d, nullptr, " http://a.test/b.iso\r\n"); },
         "http://a.test/b.iso", "http://a.test/b.iso"},
        {"an Internet shortcut file", [&](TDataObject& d) { PutFiles(d, shortcut); },
         "http://files.test/brio.zip", "Brio release"},
        {"a shortcut's contents",
         [](TDataObject& d) {
             // Index 0 ties these contents to the first, and only, file in the descriptor.
             PutText(d, "FileContents", "[InternetShortcut]\nURL=http://c.test/d.zip\n", 0);
             PutDescriptor(d, "Contents.url");
         },
         "http://c.test/d.zip", "Contents"},
    };
    for (const TRow& row : rows) {
        drops.clear();
        // Each row gets a fresh data object, so no format from an earlier row is offered again.
        auto data = MakeCom<TDataObject>();
        row.fill(*data.Get());
        EXPECT_EQ(DropData(data.Get()), DWORD(DROPEFFECT_LINK)) << row.what;
        ASSERT_EQ(drops.size(), 1u) << row.what;
        EXPECT_EQ(drops[0].url, row.url) << row.what;
        EXPECT_EQ(drops[0].title, row.title) << row.what;
    }
    DeleteFileA(shortcut.c_str());
    DeleteFileA(textFile.c_str());
}

// Every row must be refused as early as DragEnter. The refused data are a folder with no file, a
// file: URL, words that are no URL, a dropped file that is not a shortcut, and HTML offered
// without a URL or text format.
TEST_F(DropURLTarget, RefusesWhatIsNoUrlOfAFile) {
    const std::string textFile = TempFile("readme.txt", "http://files.test/readme.zip");
    struct TRow {
        const char* what;
        std::function<void(TDataObject&)> fill;
    };
    const TRow rows[] = {
        {"an ftp folder",
         [](TDataObject& d) { PutText(d, "UniformResourceLocator", "ftp://ftp.test/"); }},
        {"a file: URL",
         [](TDataObject& d) {
             PutText(d, "UniformResourceLocator", "file:///C:/windows/notepad.exe");
         }},
        {"plain words", [](TDataObject& d) { PutText(d, nullptr, "hello there"); }},
        {"a text file", [&](TDataObject& d) { PutFiles(d, textFile); }},
        {"only HTML",
         [](TDataObject& d) { PutText(d, "HTML Format", "<a href=\"http://a/b.zip\">b</a>"); }},
    };
    for (const TRow& row : rows) {
        drops.clear();
        auto data = MakeCom<TDataObject>();
        row.fill(*data.Get());
        EXPECT_EQ(DropData(data.Get()), DWORD(DROPEFFECT_NONE)) << row.what;
        EXPECT_EQ(enterEffect, DWORD(DROPEFFECT_NONE))
            << row.what << ": the cursor says no at once";
        EXPECT_TRUE(drops.empty()) << row.what;
    }
    DeleteFileA(textFile.c_str());
}

TEST_F(DropURLTarget, AnEndlessFormatListIsReadOnlyUpToALimit) {
    const CLIPFORMAT other = RegisteredClipboardFormat("Brio Drop Test Format");
    // The object offers a format enumeration that never runs out. The test passes only if the
    // target stops reading at some limit instead of looping, which exhausted staying false shows,
    // and refuses the drop.
    auto foreign = MakeCom<TEndlessOffer>(other, other);
    EXPECT_EQ(DropData(foreign.Get()), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(foreign->formats->exhausted);
    EXPECT_TRUE(drops.empty());
}

TEST_F(DropURLTarget, WithDownloadableOnlyOffEveryUrlOrTextReachesTheWindow) {
    const std::string textFile = TempFile("readme.txt", "http://files.test/readme.zip");
    // With this off, the file check no longer applies: folder URLs and plain words both reach
    // OnDrop. A dropped file still gives a URL only when it is an Internet shortcut.
    target->SetDownloadableOnly(false);
    struct TRow {
        const char* what;
        std::function<void(TDataObject&)> fill;
        const char* url; // nullptr: refused
    };
    const TRow rows[] = {
        {"an ftp folder",
         [](TDataObject& d) { PutText(d, "UniformResourceLocator", "ftp://ftp.test/"); },
         "ftp://ftp.test/"},
        {"plain words", [](TDataObject& d) { PutText(d, nullptr, "hello there"); }, "hello there"},
        {"a text file, which holds no shortcut", [&](TDataObject& d) { PutFiles(d, textFile); },
         nullptr},
    };
    for (const TRow& row : rows) {
        drops.clear();
        auto data = MakeCom<TDataObject>();
        row.fill(*data.Get());
        DropData(data.Get());
        if (!row.url) {
            EXPECT_TRUE(drops.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(drops.size(), 1u) << row.what;
        EXPECT_EQ(drops[0].url, row.url) << row.what;
    }
    DeleteFileA(textFile.c_str());
}

TEST_F(DropURLTarget, TheEffectIsTheLinkWhateverTheKeys) {
    const struct {
        DWORD keys;
        DWORD effect;
    } rows[] = {{0, DROPEFFECT_LINK},
                {MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK},
                {MK_SHIFT, DROPEFFECT_LINK},
                {MK_CONTROL, DROPEFFECT_LINK}};
    for (const auto& row : rows) {
        auto data = MakeCom<TDataObject>();
        PutText(*data.Get(), nullptr, "http://a.test/b.zip");
        EXPECT_EQ(DropData(data.Get(), row.keys), row.effect) << row.keys;
    }
    // Once all three types are allowed, the keys choose between them. No key gives copy, Shift
    // gives move, and Shift with Control gives link.
    target->SetDragtypes(dtCopy | dtMove | dtLink);
    auto data = MakeCom<TDataObject>();
    PutText(*data.Get(), nullptr, "http://a.test/b.zip");
    EXPECT_EQ(DropData(data.Get()), DWORD(DROPEFFECT_COPY)) << "no keys: the first allowed";
    EXPECT_EQ(DropData(data.Get(), MK_SHIFT), DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(DropData(data.Get(), MK_SHIFT | MK_CONTROL), DWORD(DROPEFFECT_LINK));
}

// A target of another part of the program, which takes nothing.
struct TOtherTarget : TComObject<IDropTarget> {
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
};

TEST_F(DropURLTarget, AnImageDragOverTheTargetTakesTheBlankCursorImage) {
    // The target carries one 32 x 32 image. Drawn over a red sheet, it leaves the centre red, so
    // it is fully transparent.
    TImageList& blank = *target->DragImages();
    ASSERT_EQ(blank.Count(), 1);
    EXPECT_EQ(blank.Width(), 32);
    EXPECT_EQ(blank.Height(), 32);
    TBitmap sheet;
    sheet.SetSize(32, 32);
    sheet.Canvas().Brush().SetColor(clRed);
    sheet.Canvas().FillRect({0, 0, 32, 32});
    blank.Draw(sheet.Canvas(), 0, 0, 0);
    EXPECT_EQ(sheet.ScanLine(16)[16] & 0xFFFFFF, 0xFF0000u) << "nothing of it shows";

    // A 16 x 16 image dragged by this process: over the target it carries the 32 x 32
    // cursor image at its hot spot.
    TImageList dragged(nullptr);
    dragged.SetSize(16, 16);
    TBitmap picture;
    picture.SetSize(16, 16);
    dragged.AddMasked(&picture, clFuchsia);
    // An image drag begun in this process makes DragEnter swap in the cursor image. The current
    // drag image must then be at least 32 pixels each way.
    ASSERT_TRUE(ImageList_BeginDrag(dragged.Handle(), 0, 0, 0));
    DWORD effect = DROPEFFECT_LINK;
    const POINT screen = form->ClientToScreen({110, 80});
    auto data = MakeCom<TDataObject>();
    PutText(*data.Get(), nullptr, "http://127.0.0.1:9/a.zip");
    target->DragEnter(data.Get(), 0, {screen.x, screen.y}, &effect);
    int width = 0, height = 0;
    ImageList_GetIconSize(ImageList_GetDragImage(nullptr, nullptr), &width, &height);
    EXPECT_GE(width, 32);
    EXPECT_GE(height, 32);
    // The drag is left and ended so no image drag stays active into the next test.
    target->DragLeave();
    ImageList_EndDrag();
}

// Registering on a window that already has a drop target throws an Exception whose message names
// the form. The target stays unregistered, and the other target is revoked so the window is left
// clean.
TEST_F(DropURLTarget, ARegistrationFailureIsReported) {
    TForm box(nullptr);
    box.SetName("Form_DragAndDropBox");
    auto other = MakeCom<TOtherTarget>();
    ASSERT_EQ(RegisterDropTarget(box.Handle(), other.Get()), S_OK);
    TDropURLTarget second(nullptr);
    try {
        second.Register(&box);
        ADD_FAILURE() << "the window has a target already";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to Register Form_DragAndDropBox");
    }
    EXPECT_FALSE(second.Registered());
    EXPECT_EQ(RevokeDropTarget(box.Handle()), S_OK);
}

// A silver source form starts a real OLE drag on mouse down with the data object in next. The
// mouse is moved by input from the source's centre to the target's centre.
TEST_F(DropURLTarget, RealDragsFromAnotherWindowAddFilesAndRefuseTheRest) {
    const std::string shortcut =
        TempFile("Dragged link.url", "[InternetShortcut]\nURL=ftp://ftp.test/pub/dragged.iso\n");
    auto source = std::make_unique<TForm>(nullptr);
    source->SetBorderStyle(TFormBorderStyle::bsNone);
    source->SetBounds(80, 120, 220, 160);
    source->SetColor(clSilver);
    source->Show();
    TComPtr<TDataObject> next;
    HRESULT result = E_PENDING;
    DWORD effect = DROPEFFECT_NONE;
    // DoOleDrag runs the modal drag loop and returns only when the drag ends. It then sets result
    // and the effect the target chose.
    source->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) {
        auto dropSource = MakeCom<TDropSource>();
        result = DoOleDrag(next.Get(), dropSource.Get(), DROPEFFECT_COPY | DROPEFFECT_LINK, effect);
    };
    // Messages are pumped for 100 ms so the source form is on screen before the mouse presses on
    // it.
    PumpFor(100);
    struct TRow {
        const char* what;
        std::function<void(TDataObject&)> fill;
        DWORD effect;
        const char* url;
    };
    const TRow rows[] = {
        {"URL text", [](TDataObject& d) { PutText(d, nullptr, "http://files.test/text.zip"); },
         DROPEFFECT_LINK, "http://files.test/text.zip"},
        {"an Internet shortcut file", [&](TDataObject& d) { PutFiles(d, shortcut); },
         DROPEFFECT_LINK, "ftp://ftp.test/pub/dragged.iso"},
        {"HTML with a link",
         [](TDataObject& d) {
             PutText(d, "HTML Format", "<a href=\"http://files.test/page.zip\">page</a>");
             PutText(d, "UniformResourceLocator", "http://files.test/page.zip");
             PutDescriptor(d, "A page.url");
         },
         DROPEFFECT_LINK, "http://files.test/page.zip"},
        {"an ftp folder refused",
         [](TDataObject& d) { PutText(d, "UniformResourceLocator", "ftp://ftp.test/"); },
         DROPEFFECT_NONE, nullptr},
    };
    for (const TRow& row : rows) {
        drops.clear();
        next = MakeCom<TDataObject>();
        row.fill(*next.Get());
        // E_PENDING marks "drag not finished". DragWithMouse waits until the handler overwrites
        // it.
        result = E_PENDING;
        DragWithMouse(source->ClientToScreen({110, 80}), form->ClientToScreen({110, 80}),
                      [&] { return result != E_PENDING; });
        EXPECT_EQ(effect, row.effect) << row.what;
        if (row.url) {
            // DRAGDROP_S_DROP means the drag ended in a drop.
            EXPECT_EQ(result, DRAGDROP_S_DROP) << row.what;
            ASSERT_EQ(drops.size(), 1u) << row.what;
            EXPECT_EQ(drops[0].url, row.url) << row.what;
        } else {
            EXPECT_TRUE(drops.empty()) << row.what;
        }
    }
    DeleteFileA(shortcut.c_str());
}

} // namespace
