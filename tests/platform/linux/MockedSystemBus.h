/*
 * Gives a test its own dbus-daemon on a socket in a temporary directory, a Qt connection to it,
 * and a python-dbusmock template running as a child process. startMock() has to succeed before
 * call(), setProperty() or stopMock(), which all use the connection it makes. Starting and
 * stopping are confirmed by polling, first for the socket file and then for the service's name on
 * the bus.
 */
#pragma once

// A private bus that stands in for the system bus (or the session bus, for the daemons that
// live there), with python-dbusmock's fake daemons on it.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "support/CapturingLog.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace bellwick::test {

inline const QString upower = "org.freedesktop.UPower";
inline const QString upowerPath = "/org/freedesktop/UPower";
inline const QString displayPath = "/org/freedesktop/UPower/devices/DisplayDevice";
inline const QString networkManager = "org.freedesktop.NetworkManager";
inline const QString managerPath = "/org/freedesktop/NetworkManager";
inline const QString mockInterface = "org.freedesktop.DBus.Mock";

// Sleeps between checks without running Qt's event loop, so the condition must not depend on a
// signal which that loop would deliver.
template <typename Condition>
bool waitUntil(Condition condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A private bus with one mocked daemon on it at a time; both stop with the fixture.
class MockedSystemBus : public ::testing::Test {
  protected:
    // The bus, when there is none yet, and the daemon on it; parameters are dbusmock's JSON.
    void startMock(const char* templateName, const QString& service,
                   const std::string& parameters = "") {
        ensureQtApplication();
        python = findProgram("python3");
        if (findProgram("dbus-daemon").empty() ||
            runProgram({python, "-c", "import dbusmock"}) != 0) {
            // With this variable set, missing tools fail the test instead of skipping it. Either
            // macro leaves startMock() at once, and when SetUp() made the call, the test body does
            // not run.
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << "dbusmock is missing";
            GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
        }
        if (!daemon) {
            auto socket = dir / "bus";
            address = "unix:path=" + socket.string();
            daemon = std::make_unique<BackgroundProcess>(std::vector<std::string>{
                "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
            // The connection below would fail before the daemon has created its socket.
            ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(socket); }));
            bus = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(QString::fromStdString(address),
                                              QString("mocked-system-bus-%1").arg(templateName)));
            ASSERT_TRUE(bus->isConnected());
        }
        std::vector<std::string> argv{python, "-m", "dbusmock", "--template", templateName};
        if (!parameters.empty()) argv.insert(argv.end(), {"--parameters", parameters});
        // Both variables name the same private bus, so the template ends up here whether it asks
        // for the system bus or the session bus.
        mock = std::make_unique<BackgroundProcess>(
            argv, std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address,
                                           "DBUS_SESSION_BUS_ADDRESS=" + address});
        ASSERT_TRUE(waitUntil([&] { return bus->interface()->isServiceRegistered(service); }));
    }

    // The daemon gone from the bus, as when it stops or crashes.
    void stopMock(const QString& service) {
        mock.reset();
        // The process has ended by now, but the bus may drop its name a moment later.
        ASSERT_TRUE(waitUntil([&] { return !bus->interface()->isServiceRegistered(service); }));
    }

    void TearDown() override {
        mock.reset();
        // Qt keeps connections by name. Without this, a later test with the same template name
        // would get this test's old connection back.
        if (bus) QDBusConnection::disconnectFromBus(bus->name());
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args) {
        auto message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        // Blocks for at most five seconds. An error is recorded as a test failure, but the reply
        // is still returned and the test goes on.
        auto reply = bus->call(message, QDBus::Block, 5000);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        return reply;
    }
    void setProperty(const QString& service, const QString& path, const QString& interface,
                     const QString& name, const QVariant& value) {
        // Set takes its value as a D-Bus variant. Without the QDBusVariant wrapper the value would
        // be sent as its bare type and not match the signature.
        call(service, path, "org.freedesktop.DBus.Properties", "Set",
             {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    // Declared before the daemon and so destroyed after it, which keeps the directory in place
    // while the daemon's socket is in use.
    TempDir dir;
    std::string python;
    std::string address;
    std::unique_ptr<BackgroundProcess> daemon;
    std::unique_ptr<BackgroundProcess> mock;
    std::unique_ptr<QDBusConnection> bus;
    CapturingLog log;
};

}  // namespace bellwick::test
