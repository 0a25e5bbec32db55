#pragma once
// Actions: a command that a menu item or a button runs on a target control. Executing one
// offers it to the focused control first (TWinControl::ExecuteAction), which may take it
// for itself; else OnExecute runs. Updating asks the same control whether the action is
// enabled. The standard edit actions work on a focused edit control by its clipboard
// messages, and on any other control that takes them.
#include "gui/Component.h"

class TWinControl;

class TBasicAction : public TComponent {
  public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

    // Whether this action can act on Target itself (without the target's help).
    virtual bool HandlesTarget(TWinControl* Target);
    virtual void ExecuteTarget(TWinControl* Target);
    virtual void UpdateTarget(TWinControl* Target);

    // On the focused control, else OnExecute; false when nothing took it. A disabled
    // action does nothing.
    bool Execute();
    // Lets the focused control enable or disable the action; false when none did.
    bool Update();

    TNotifyEvent OnExecute;

  private:
    bool enabled_ = true;
};

class TEditAction : public TBasicAction {
  public:
    using TBasicAction::TBasicAction;
    // The control the action works on (nullptr: the focused edit control); forgotten when
    // it is freed.
    TWinControl* Control() const { return control_; }
    void SetControl(TWinControl* value);
    bool HandlesTarget(TWinControl* Target) override;

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    TWinControl* control_ = nullptr;
};

// Each sends its clipboard message to the edit control and is enabled by its state.
class TEditCut : public TEditAction {
  public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TWinControl* Target) override;
    void UpdateTarget(TWinControl* Target) override;
};

class TEditCopy : public TEditAction {
  public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TWinControl* Target) override;
    void UpdateTarget(TWinControl* Target) override;
};

class TEditPaste : public TEditAction {
  public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TWinControl* Target) override;
    void UpdateTarget(TWinControl* Target) override;
};

class TEditDelete : public TEditAction {
  public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TWinControl* Target) override;
    void UpdateTarget(TWinControl* Target) override;
};

class TEditSelectAll : public TEditAction {
  public:
    using TEditAction::TEditAction;
    void ExecuteTarget(TWinControl* Target) override;
    void UpdateTarget(TWinControl* Target) override;
};
