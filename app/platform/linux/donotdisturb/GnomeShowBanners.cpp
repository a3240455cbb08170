// GLib's headers name struct fields "signals", which Qt's keywords would rewrite: this file
// includes no Qt header.
#include "platform/linux/donotdisturb/GnomeShowBanners.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <string_view>

namespace bellwick {
namespace {

constexpr const char* schemaId = "org.gnome.desktop.notifications";
constexpr const char* key = "show-banners";

// A backend that keeps nothing between programs would show a switch nobody can flip.
bool keepsSettings() {
    GSettingsBackend* backend = g_settings_backend_get_default();
    const std::string_view type = G_OBJECT_TYPE_NAME(backend);
    g_object_unref(backend);
    return type != "GMemorySettingsBackend" && type != "GNullSettingsBackend";
}

}  // namespace

GnomeShowBanners::GnomeShowBanners() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema) {
        set(DoNotDisturbState::unknown, std::string(schemaId) + " is not installed");
        return;
    }
    const bool hasKey = g_settings_schema_has_key(schema, key);
    if (hasKey && keepsSettings()) settings_ = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    if (!settings_) {
        set(DoNotDisturbState::unknown,
            hasKey ? "GSettings has no settings backend (dconf)" : "no show-banners key");
        return;
    }
    handler_ = g_signal_connect(settings_, "changed::show-banners", G_CALLBACK(changed), this);
    // GSettings tells of a change only to those who read the key since connecting.
    readKey();
}

GnomeShowBanners::~GnomeShowBanners() {
    if (!settings_) return;
    g_signal_handler_disconnect(settings_, handler_);
    g_object_unref(settings_);
}

void GnomeShowBanners::changed(GSettings*, const char*, void* self) {
    static_cast<GnomeShowBanners*>(self)->readKey();
}

void GnomeShowBanners::readKey() {
    set(g_settings_get_boolean(settings_, key) ? DoNotDisturbState::off : DoNotDisturbState::on);
}

}  // namespace bellwick
