#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "support/tempfolder.h"

namespace velmaro::test {

/// The kinds of file system that the renames are tried on.
enum class VolumeKind {
    Tmpfs, ///< in memory, case-sensitive
    Ext4, ///< an image on a loop device, case-sensitive
    ExFat, ///< an image on a loop device through FUSE; ignores case, as cards and sticks do
};

/// "tmpfs", "ext4" or "exFAT".
[[nodiscard]] std::string VolumeName(VolumeKind kind);
void PrintTo(VolumeKind kind, std::ostream *os);

/// A small file system of its own, made and mounted for one test and taken
/// away with it. Mounting needs root (and, for exFAT, exfatprogs, exfat-fuse,
/// a loop device and /dev/fuse); when it cannot be had, mounted() is false
/// and whyNot() says why, so that the test can skip.
class MountedVolume {
public:
    explicit MountedVolume(VolumeKind kind);
    ~MountedVolume();
    MountedVolume(const MountedVolume &) = delete;
    MountedVolume &operator=(const MountedVolume &) = delete;

    [[nodiscard]] bool mounted() const noexcept { return m_mounted; }
    [[nodiscard]] const std::string &whyNot() const noexcept { return m_whyNot; }
    /// The mount point.
    [[nodiscard]] const std::string &path() const noexcept { return m_mountPoint; }

    /// A new unique folder on the volume.
    [[nodiscard]] std::unique_ptr<TempFolder> folder() const;

    /// Unmounts the volume without forcing it; returns 0 or errno (EBUSY when
    /// something still holds a file or folder of it).
    int unmount();

private:
    bool attachLoop(const std::string &image);

    std::unique_ptr<TempFolder> m_base; // holds the image and the mount point
    std::string m_mountPoint;
    std::string m_loop;
    std::string m_whyNot;
    bool m_mounted = false;
};

/// A bind mount of \p source at the new folder \p target, taken away with the
/// object; made() is false when it cannot be had (not root).
class BindMount {
public:
    BindMount(const std::string &source, const std::string &target);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    [[nodiscard]] bool made() const noexcept { return m_made; }

private:
    std::string m_target;
    bool m_made = false;
};

} // namespace velmaro::test
