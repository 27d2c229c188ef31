#pragma once
// Base of every named part of a form: an owner (the form) and a name that is unique on it,
// by which the settings and the page control find a component.
#include <string>
#include <vector>

class TComponent {
public:
    TComponent(TComponent* owner, const std::string& name);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }
    // Components this one owns, in creation order.
    const std::vector<TComponent*>& Components() const { return components_; }
    // A component owned by this one with that name (exact), or nullptr.
    TComponent* FindComponent(const std::string& name) const;

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};
