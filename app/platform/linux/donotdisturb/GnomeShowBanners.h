#pragma once

#include "platform/linux/donotdisturb/DoNotDisturbSource.h"

typedef struct _GSettings GSettings;  // NOLINT(bugprone-reserved-identifier): GLib's name

namespace bellwick {

// GNOME's Do Not Disturb: "show-banners" of org.gnome.desktop.notifications off, read through
// GSettings (dconf) and followed through its change signal on the main loop.
class GnomeShowBanners final : public DoNotDisturbSource {
  public:
    GnomeShowBanners();
    ~GnomeShowBanners() override;
    GnomeShowBanners(const GnomeShowBanners&) = delete;
    GnomeShowBanners& operator=(const GnomeShowBanners&) = delete;

  private:
    static void changed(GSettings* settings, const char* key, void* self);
    void readKey();

    GSettings* settings_ = nullptr;
    unsigned long handler_ = 0;
};

}  // namespace bellwick
