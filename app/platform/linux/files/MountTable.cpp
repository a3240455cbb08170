/*
 * Finds the mount a path belongs to and tells from its type whether that file system is local,
 * going by names alone so that a dead server is not touched. current() hands the kernel's table to
 * parse(), which keeps each mount's point and type in the order listed. isLocal() then gets the
 * mount from mountOf() and the verdict from isLocalType().
 */
#include "platform/linux/files/MountTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/linux/files/Descriptor.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

// Mountinfo writes a blank, a tab, a newline and a backslash in a name as octal escapes.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal
        // digits after it is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const auto digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                         (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Whether `path` is `point` or below it, name by name.
bool holds(const fs::path& point, const fs::path& path) {
    // Comparing whole names keeps /mnt/a from holding /mnt/ab, which a plain text prefix would.
    auto p = path.begin();
    for (auto m = point.begin(); m != point.end(); ++m, ++p) {
        if (m->empty()) continue;  // the trailing slash of a point such as "/"
        if (p == path.end() || *p != *m) return false;
    }
    return true;
}

}  // namespace

MountTable MountTable::current() {
    Descriptor fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return {};
    std::string text;
    std::array<char, 65536> buf{};
    for (;;) {
        ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf.data(), static_cast<std::size_t>(n));
    }
    return parse(text);
}

MountTable MountTable::parse(std::string_view mountinfo) {
    MountTable table;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root point options [optional fields...] - type source options
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        // The number of optional fields varies, so the type can only be found from the lone "-"; a
        // line without one is skipped.
        while (fields >> field && field != "-") {
        }
        std::string type;
        if (field != "-" || !(fields >> type)) continue;
        table.mounts_.push_back({fs::path(unescape(point)), type});
    }
    return table;
}

const MountTable::Mount* MountTable::mountOf(const fs::path& path) const {
    // Dots are resolved as text, so /home/../mnt/x is looked up as /mnt/x; symlinks are not
    // followed.
    const auto normal = path.lexically_normal();
    const Mount* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& mount : mounts_) {
        if (!holds(mount.point, normal)) continue;
        // The deepest point wins: /home/u is held by both / (length 1) and /home (length 5), and
        // /home is taken.
        const auto length = mount.point.native().size();
        // The later of two mounts on one point is the one seen.
        if (!best || length >= bestLength) {
            best = &mount;
            bestLength = length;
        }
    }
    return best;
}

bool MountTable::isLocal(const fs::path& path) const {
    if (!path.is_absolute()) return true;
    const Mount* mount = mountOf(path);
    // A path no mount holds counts as local, so an empty table makes every path local.
    return !mount || isLocalType(mount->type);
}

bool MountTable::isLocalType(std::string_view type) {
    static constexpr std::array<std::string_view, 17> remote = {
        "nfs",  "nfs4",      "cifs",   "smb3", "smbfs", "ncpfs", "afs",  "9p",   "ceph",
        "coda", "glusterfs", "lustre", "gpfs", "davfs", "ocfs2", "gfs2", "sshfs"};
    // The dot in the prefix matters: fuse.sshfs matches, while fusectl, the kernel's own control
    // file system, does not.
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse.")) return false;
    return std::find(remote.begin(), remote.end(), type) == remote.end();
}

}  // namespace bellwick
