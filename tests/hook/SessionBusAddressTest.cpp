/*
 * Feeds a table of address strings to SessionBusAddress::parse and compares the sockets it returns
 * with those expected, printing the address of a row that differs.
 */
#include "SessionBusAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bellwick {
namespace {

TEST(SessionBusAddressTest, TakesOnlyUnixSocketsFromAnAddressList) {
    const struct {
        const char* address;
        // Path and abstract flag of each accepted entry, in list order. Escapes are decoded only
        // after the entry is split, so %2c and %3b stay inside the path: /a%20b%2c%3b%3Dc gives
        // "/a b,;=c".
        std::vector<BusSocket> sockets;
    } rows[] = {
        {"unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
        {"unix:abstract=/tmp/dbus-XyZ,guid=9f3c", {{"/tmp/dbus-XyZ", true}}},
        {"unix:guid=9f3c,path=/a%20b%2c%3b%3Dc", {{"/a b,;=c", false}}},
        {"autolaunch:;unix:path=/x;tcp:host=h,port=1;unix:path=/y", {{"/x", false}, {"/y", false}}},
        {"unixexec:path=/bin/sh,argv1=-c", {}},
        {"nonce-tcp:host=127.0.0.1,port=4,noncefile=/n", {}},
        // Listen-only forms and malformed entries are skipped, the rest still counts.
        {"unix:tmpdir=/tmp;unix:path=/ok", {{"/ok", false}}},
        {"unix:runtime=yes", {}},
        {"unix:path=/a,abstract=b", {}},
        {"unix:path=", {}},
        {"unix:path=/bad%zz;unix:path=/bad%4", {}},
        {"unix:path", {}},
        {"unix:path=/run/bus%00x", {}},
        {"UNIX:path=/x", {}},
        {"", {}},
        {";;", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SessionBusAddress::parse(row.address), row.sockets) << row.address;
    }
}

}  // namespace
}  // namespace bellwick
