#pragma once
// This installation's unique identifier, standing in for the device's: 32 random hex digits made
// on first use and kept in the data folder ("device_id"), so it says nothing about the machine or
// the player and goes away with the folder. A file that does not hold such an id is replaced,
// with a log line.

#include <filesystem>
#include <string>

namespace engine::analytics {

std::string DeviceUniqueIdentifier(const std::filesystem::path& folder);

}  // namespace engine::analytics
