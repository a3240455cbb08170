#pragma once

namespace bellwick {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItem {
  public:
    virtual ~LoginItem() = default;
    // Errors are the caller's to ignore; the status tells the outcome.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    virtual LoginItemStatus status() const = 0;
};

}  // namespace bellwick
