/*
 * Makes throwaway file systems and bind mounts for tests and takes them down in the destructors. A
 * tmpfs is mounted directly; the other kinds go through an image file, a format command and a loop
 * device before the mount. A step that fails ends the constructor early with the reason in
 * m_whyNot, and the destructor undoes only what was reached.
 */
#include "mountedvolume.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

namespace velmaro::test {
namespace {

constexpr std::uintmax_t ImageSize = 32u << 20;

// Runs \p command through the shell, with the system folders on the path;
// returns its output when it succeeded.
std::optional<std::string> run(const std::string &command, std::string &whyNot)
{
    // Error output is merged into the pipe, so that the failure text below can quote it.
    const std::string line = "PATH=/usr/sbin:/sbin:/usr/bin:/bin:\"$PATH\" " + command + " 2>&1";
    FILE *pipe = popen(line.c_str(), "r");
    if (!pipe) {
        whyNot = "cannot run " + command;
        return std::nullopt;
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // Not 0 covers a failing exit status, a command ended by a signal and an error of pclose
    // itself.
    if (pclose(pipe) != 0) {
        whyNot = command + " failed: " + output;
        return std::nullopt;
    }
    return output;
}

// Closes the quotes at each single quote, adds an escaped one and opens them again: it's becomes
// 'it'\''s', which the shell reads as one word.
std::string shellQuoted(const std::string &path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string VolumeName(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Tmpfs:
        return "tmpfs";
    case VolumeKind::Ext4:
        return "ext4";
    case VolumeKind::ExFat:
        return "exFAT";
    }
    return "unknown";
}

void PrintTo(VolumeKind kind, std::ostream *os)
{
    *os << VolumeName(kind);
}

MountedVolume::MountedVolume(VolumeKind kind)
    : m_base(std::make_unique<TempFolder>())
    , m_mountPoint(m_base->pathOf("mnt"))
{
    std::filesystem::create_directory(m_mountPoint);
    if (geteuid() != 0) {
        m_whyNot = "mounting needs root";
        return;
    }
    if (kind == VolumeKind::Tmpfs) {
        m_mounted = mount("velmaro-test", m_mountPoint.c_str(), "tmpfs", 0, "size=32m") == 0;
        if (!m_mounted)
            m_whyNot = std::string("tmpfs: ") + std::strerror(errno);
        return;
    }
    const std::string image = m_base->pathOf("image");
    // resize_file needs an existing file, so an empty one is made first and then grown to 32 MiB.
    std::ofstream(image).close();
    std::filesystem::resize_file(image, ImageSize);
    const std::string format = kind == VolumeKind::Ext4 ? "mkfs.ext4 -q -F " : "mkfs.exfat ";
    if (!run(format + shellQuoted(image), m_whyNot) || !attachLoop(image))
        return;
    if (kind == VolumeKind::Ext4) {
        m_mounted = mount(m_loop.c_str(), m_mountPoint.c_str(), "ext4", 0, nullptr) == 0;
        if (!m_mounted)
            m_whyNot = std::string("ext4: ") + std::strerror(errno);
    } else {
        m_mounted = run(
            "mount.exfat-fuse " + shellQuoted(m_loop) + " " + shellQuoted(m_mountPoint), m_whyNot)
                        .has_value();
    }
}

MountedVolume::~MountedVolume()
{
    if (m_mounted && unmount() != 0)
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    // The loop device backs the mount, so it is released after the unmount. It is set even when
    // the mount itself failed, hence the test apart from m_mounted.
    if (!m_loop.empty()) {
        std::string ignored;
        run("losetup -d " + shellQuoted(m_loop), ignored);
    }
}

bool MountedVolume::attachLoop(const std::string &image)
{
    const std::optional<std::string> device
        = run("losetup -f --show " + shellQuoted(image), m_whyNot);
    if (!device)
        return false;
    // losetup prints the device path with a line end, which must not become part of the name.
    m_loop = device->substr(0, device->find('\n'));
    return true;
}

std::unique_ptr<TempFolder> MountedVolume::folder() const
{
    return std::make_unique<TempFolder>(m_mountPoint);
}

int MountedVolume::unmount()
{
    if (!m_mounted)
        return 0;
    // On failure m_mounted stays true, so a later call or the destructor tries again.
    if (umount2(m_mountPoint.c_str(), 0) != 0)
        return errno;
    m_mounted = false;
    return 0;
}

BindMount::BindMount(const std::string &source, const std::string &target)
    : m_target(target)
{
    std::filesystem::create_directory(target);
    // A bind mount ignores the file system type and the data, so both are null. When it fails, the
    // target stays behind as a plain empty folder.
    m_made = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount()
{
    if (m_made)
        umount2(m_target.c_str(), MNT_DETACH);
}

} // namespace velmaro::test
