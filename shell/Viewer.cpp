#include "shell/Viewer.h"

#include "runtime/WinApi.h"
#include "shell/FormPosition.h"

#include <algorithm>
#include <fstream>
#include <richedit.h>

namespace {

// A rich edit without a border, scrolling both ways.
class TViewerEdit : public TRichEdit {
  public:
    using TRichEdit::TRichEdit;

  protected:
    void CreateParams(TCreateParams& params) override {
        TRichEdit::CreateParams(params);
        params.Style |= WS_HSCROLL | ES_AUTOHSCROLL;
        params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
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

bool TForm_Viewer::LoadFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    // A huge download shown whole would stall the program.
    std::string text(MaxViewedBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    std::replace(text.begin(), text.end(), '\0', ' ');
    HWND edit = RichEdit1->Handle();
    SendMessageA(edit, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(MaxViewedBytes + 1));
    RichEdit1->SetPlainText(text);
    return true;
}
