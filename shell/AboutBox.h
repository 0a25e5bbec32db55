#pragma once
// The about box: the program's icon, name, version, copyright, a picture of a file arriving
// in parts, the web address (a click opens it in the browser) and a comment, with OK; Enter
// and Esc close it. Modal. GUI thread only.
#include "gui/Buttons.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"

class TForm_AboutBox : public TForm {
  public:
    explicit TForm_AboutBox(TComponent* AOwner);
    std::string ClassName() const override { return "TForm_AboutBox"; }

    TImage* ProgramIcon;
    TImage* Picture;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* WebAddress;
    TLabel* Comments;
    TButton* OKButton;
};
