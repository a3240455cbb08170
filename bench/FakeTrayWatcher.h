#pragma once

// A StatusNotifierWatcher with a host, on a private bus, served by sd-bus on a thread of its
// own: a bellwick on that bus then finds a panel and idles as on a desktop, instead of
// opening its window for want of one. Header-only, so each benchmark stays one program.

#include <systemd/sd-bus.h>

#include <atomic>
#include <string>
#include <thread>

namespace bellwick::bench {

class FakeTrayWatcher {
  public:
    // False when the bus cannot be reached or the name is taken.
    bool serveOn(const std::string& address) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            return false;
        if (sd_bus_add_object_vtable(bus_, &slot_, "/StatusNotifierWatcher", kInterface, vtable(),
                                     this) < 0 ||
            sd_bus_request_name(bus_, kInterface, 0) < 0)
            return false;
        thread_ = std::thread([this] {
            while (!stopping_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 100'000);  // 0.1 s, in microseconds
            }
        });
        return true;
    }
    ~FakeTrayWatcher() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_slot_unref(slot_);
        sd_bus_flush_close_unref(bus_);
    }

  private:
    static constexpr const char* kInterface = "org.kde.StatusNotifierWatcher";

    static const sd_bus_vtable* vtable() {
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &registerItem, 0),
            SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", &registerHost, 0),
            SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &noItems, 0, 0),
            SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &hostRegistered, 0, 0),
            SD_BUS_PROPERTY("ProtocolVersion", "i", &protocolVersion, 0, 0),
            SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
            SD_BUS_VTABLE_END};
        return table;
    }
    static int registerItem(sd_bus_message* message, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(message, "");
    }
    static int registerHost(sd_bus_message* message, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(message, "");
    }
    static int noItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*) {
        return sd_bus_message_append_strv(reply, nullptr);
    }
    static int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                              void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 1);
    }
    static int protocolVersion(sd_bus*, const char*, const char*, const char*,
                               sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "i", 0);
    }

    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace bellwick::bench
