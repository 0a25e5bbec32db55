#include "shell/Viewer.h"

#include "engine/Translator.h"
#include "runtime/WinApi.h"
#include "shell/FormPosition.h"

#include <algorithm>
#include <fstream>
#include <richedit.h>

namespace {

// A rich edit without a border, with both scroll bars, wrapping its lines at the window's
// width: one long line (binary data has them) would be drawn whole at every paint.
class TViewerEdit : public TRichEdit {
  public:
    using TRichEdit::TRichEdit;

  protected:
    void CreateParams(TCreateParams& params) override {
        TRichEdit::CreateParams(params);
        params.Style |= WS_HSCROLL;
        params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    }
    void CreateWnd() override {
        TRichEdit::CreateWnd();
        // WS_HSCROLL turns wrapping off; a target device of none wraps at the window.
        SendMessageA(handle_, EM_SETTARGETDEVICE, 0, 0);
    }
};

} // namespace

TForm_Viewer::TForm_Viewer(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_Viewer");
    SetBounds(40, 40, 560, 420);
    SetKeyPreview(true);
    {
        RichEdit1 = new TViewerEdit(this);
        RichEdit1->SetAlign(TAlign::alClient);
        RichEdit1->Font().SetName("Fixedsys");
        RichEdit1->SetReadOnly(true);
        RichEdit1->SetParent(this);
    }
    // Each viewer is shown once, right after it is made: its place is restored here, before
    // the window shows, since moving or restoring it from inside WM_SHOWWINDOW leaves its
    // frame unpainted.
    LoadPosition(*this, Left(), Top(), Height(), Width());
    OnKeyDown = [this](TComponent*, WORD& Key, TShiftState) {
        if (Key != VK_ESCAPE) return;
        Key = 0;
        Close();
    };
    OnClose = [this](TComponent*, TCloseAction& Action) {
        SavePosition(*this);
        Action = TCloseAction::caHide;
        if (OnClosed) OnClosed(this);
    };
}

std::string TForm_Viewer::CutLine() {
    return "[" + Translate("The file is longer: only its beginning is shown.") + "]";
}

bool TForm_Viewer::LoadFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    // One byte past the bound tells whether the file goes on.
    std::string text(MaxViewedBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const bool cut = text.size() > MaxViewedBytes;
    if (cut) text.resize(MaxViewedBytes);
    std::replace(text.begin(), text.end(), '\0', ' ');
    if (cut) text += "\r\n" + CutLine();
    SendMessageA(RichEdit1->Handle(), EM_EXLIMITTEXT, 0, static_cast<LPARAM>(text.size() + 1));
    RichEdit1->SetPlainText(text);
    return true;
}
