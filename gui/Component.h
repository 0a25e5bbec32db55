#pragma once
// The root of the class library: a named object with an owner. An owner frees the components
// it owns when it is freed (newest first); a component freed earlier leaves its owner's list
// itself. Free notification tells a component that another one it refers to is going away.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

enum class TOperation { opInsert, opRemove };

// Component state bits; csDesigning is never set in a running program.
using TComponentState = unsigned;
constexpr TComponentState csLoading = 1;
constexpr TComponentState csDestroying = 2;
constexpr TComponentState csDesigning = 4;

class TComponent;
// The plain event of the class library: who raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

class TComponent {
  public:
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    TComponentState ComponentState() const { return state_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_[index]; }
    TComponent* FindComponent(const std::string& name) const;
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

    // Asks this component to be told (through Notification) when other is freed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Takes component into (or out of) the list of what this one owns and frees.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

  protected:
    virtual void Notification(TComponent* component, TOperation operation);
    // Marks the object as going away; derived destructors call it first so that events
    // fired during their own teardown can see it.
    void Destroying() { state_ |= csDestroying; }
    // Frees the owned components now, newest first; a derived destructor calls it while the
    // derived parts that they refer to (a parent window, say) still exist.
    void DestroyComponents();

  private:
    TComponent* owner_ = nullptr;
    std::string name_;
    TComponentState state_ = 0;
    int tag_ = 0;
    std::vector<TComponent*> components_;    // owned
    std::vector<TComponent*> notifications_; // not owned; told about each other's end
};
