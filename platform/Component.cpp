#include "platform/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner, const std::string& name) : owner_(owner), name_(name) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Owned components outlive no owner: forget them (they are members destroyed by C++).
    for (TComponent* c : components_) c->owner_ = nullptr;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}
