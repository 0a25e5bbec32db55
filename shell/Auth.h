#pragma once
// The login window of a part that got HTTP 401: it shows the realm and the host and asks
// for a user name and a password. OK stores the login and restarts every part waiting for
// it, Cancel fails them, the close box leaves them waiting (shell/LoginAnswer.h). It keeps
// only its download's id and copies of the part's mirror URL and realm. Non-modal, with a
// taskbar button of its own; the login windows' owner frees it after it closed. GUI thread
// only.
#include "gui/Buttons.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/StaticControls.h"
#include "shell/LoginAnswer.h"

#include <functional>

class TForm_Auth : public TForm {
  public:
    TForm_Auth(TComponent* AOwner, TLoginRequest Request);
    std::string ClassName() const override { return "TForm_Auth"; }

    TLabel* lblUser;
    TEdit* Edit_User;
    TLabel* lblPassword;
    TButton* SpeedButton_OK;
    TButton* SpeedButton_Cancel;
    TLabel* lblRealmTitle;
    TLabel* lblHostTitle;
    TLabel* lblRealm;
    TLabel* lblHost;
    TEdit* Edit_Pass;

    const TLoginRequest& Request() const { return FRequest; }
    // Raised once the window closed, whichever way: its owner frees it later.
    TNotifyEvent OnClosed;

  private:
    void SpeedButton_OKClick();
    void SpeedButton_CancelClick();

    const TLoginRequest FRequest;
};
