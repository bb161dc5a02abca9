#pragma once

#include <string>

// A symbolic link that gives the drive's terminal a stable path for the life of this
// object. An existing symbolic link at that path is replaced in one step; anything else
// there is left alone and the link is not made.
class DeviceLink
{
public:
    // Throws std::system_error when the link cannot be made.
    DeviceLink(std::string path, const std::string &target);
    // Removes the link, unless something else has taken its place meanwhile.
    ~DeviceLink();

    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

private:
    std::string m_path;
    std::string m_target;
};
