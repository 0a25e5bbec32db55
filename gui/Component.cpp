/*
 * Implements ownership and free notification. An owner keeps owned components in components_ and
 * deletes them. Each component's destructor takes itself out of its owner's list, which is what
 * lets DestroyComponents' loop move on. A free-notification link is recorded in both components'
 * lists, and either side's end removes it from both.
 */
#include "gui/Component.h"

#include "runtime/Strings.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who asked while our members still exist, then free what we own.
    while (!notifications_.empty()) {
        // The link is removed on both sides before other is told, so other's handler sees no link
        // back to this component.
        TComponent* other = notifications_.back();
        notifications_.pop_back();
        auto& back = other->notifications_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    // Each delete reaches ~TComponent, which calls owner_->RemoveComponent and shrinks the list;
    // components go newest first.
    while (!components_.empty())
        delete components_.back();
}

void TComponent::InsertComponent(TComponent* component) {
    // A component taken from another owner leaves that owner's list first.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // The owner is told before the pointer leaves its list.
    Notification(component, TOperation::opRemove);
    components_.erase(std::remove(components_.begin(), components_.end(), component),
                      components_.end());
    component->owner_ = nullptr;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Returns the first component whose name matches by SameText, or null.
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
    // Null and self are ignored; duplicates are checked only on this side, since both lists are
    // always updated together.
    if (!other || other == this) return;
    if (std::find(notifications_.begin(), notifications_.end(), other) == notifications_.end()) {
        notifications_.push_back(other);
        other->notifications_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    notifications_.erase(std::remove(notifications_.begin(), notifications_.end(), other),
                         notifications_.end());
    if (other)
        other->notifications_.erase(
            std::remove(other->notifications_.begin(), other->notifications_.end(), this),
            other->notifications_.end());
}

void TComponent::Notification(TComponent*, TOperation) {}
