#pragma once
// The game's music and sound tables, read from content/sounds/sounds.json:
//
//   {"musics": [{"name": "Menu", "path": "", "file": "music/Menu.wav", "id": 0}, ...],
//    "sounds": [{"name": "Coin", "path": "", "clips": ["Coin.wav", "Coin_2.wav"], "id": 3}, ...]}
//
// Clip files are relative to the table's folder. "path" and "id" may be left out ("" and 0).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace game {

struct MusicTrack {
    std::string name;
    std::string path;
    std::string fullName;
    const engine::AudioClip* track = nullptr;
    int id = 0;
};

struct Sound {
    std::string name;
    std::string path;
    std::string fullName;
    std::vector<const engine::AudioClip*> clips;
    int id = 0;
};

// `path` + "/" + `name`, or `name` alone when `path` is empty.
std::string FullName(const std::string& path, const std::string& name);

struct SoundTable {
    std::vector<MusicTrack> musics;
    std::vector<Sound> sounds;
};

// Reads the table and loads its clips. A file that cannot be read or a bad field: none, with
// *error naming the file and the field ("sounds.json: sounds[3].clips[1]: expected a text").
// A missing or unplayable clip file is logged with its name and left out; the rest loads.
// fullName is left empty (AudioAssistant::UpdatePath fills it).
std::optional<SoundTable> LoadSoundTable(const std::filesystem::path& file, std::string* error);

}  // namespace game
