// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_notifier.h"

#include <dbus/dbus.h>

#include "messages.h"

namespace kestova::cli {
namespace {

// How long a notification service may take to answer.
constexpr int kAnswerMs = 2000;

// A libdbus error, freed when it goes.
struct BusError {
    DBusError error;
    BusError() { dbus_error_init(&error); }
    ~BusError() { dbus_error_free(&error); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    bool Set() const { return dbus_error_is_set(&error) != 0; }
    std::string Text() const { return error.message ? error.message : "no reason given"; }
};

// Appends a string to a message's arguments.
void AppendString(DBusMessageIter& args, const char* text) {
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
}

}  // namespace

struct DesktopNotifier::Bus {
    DBusConnection* connection = nullptr;
    ~Bus() {
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

DesktopNotifier::DesktopNotifier() = default;
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::SayOnce(const std::string& why) {
    if (!said_) {
        said_ = true;
        Say("--notify: no desktop notification shown (" + why + "); the events are printed");
    }
}

bool DesktopNotifier::Notify(const std::string& summary, const std::string& body) {
    if (!bus_) {
        BusError error;
        // A connection of its own, closed when the watch ends.
        DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error.error);
        if (!connection) {
            SayOnce("no session bus: " + error.Text());
            return false;
        }
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        bus_ = std::make_unique<Bus>();
        bus_->connection = connection;
    }
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications",
                                                     "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
    if (!call) {
        SayOnce("out of memory");
        return false;
    }
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    AppendString(args, "kestova-levels");
    const dbus_uint32_t replaces = 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
    AppendString(args, "kestova");
    AppendString(args, summary.c_str());
    AppendString(args, body.c_str());
    DBusMessageIter actions;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
    dbus_message_iter_close_container(&args, &actions);
    // The hints: the desktop's sound for a new message.
    DBusMessageIter hints;
    DBusMessageIter entry;
    DBusMessageIter value;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
    dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(entry, "sound-name");
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &value);
    AppendString(value, "message-new-instant");
    dbus_message_iter_close_container(&entry, &value);
    dbus_message_iter_close_container(&hints, &entry);
    dbus_message_iter_close_container(&args, &hints);
    const dbus_int32_t timeout = -1;  // the service's own
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);

    BusError error;
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(bus_->connection, call, kAnswerMs, &error.error);
    dbus_message_unref(call);
    if (!reply) {
        SayOnce("the notification service did not answer: " + error.Text());
        return false;
    }
    dbus_message_unref(reply);
    return true;
}

}  // namespace kestova::cli
