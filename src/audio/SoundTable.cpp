/*
 * Reads the JSON sound table into a SoundTable. The small helpers check single fields and throw a
 * FieldError that names the place, such as "sounds[3].clips: missing"; LoadSoundTable() catches it
 * and returns nullopt, with the file name put before the message. A badly formed entry therefore
 * rejects the whole table, while an audio file that does not load does not. fullName is not filled
 * in here; AudioAssistant::UpdatePath() does that with FullName().
 */
#include "audio/SoundTable.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace game {

namespace {

using nlohmann::json;

// A bad field: the message is "<field>: <what is wrong>".
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The returned reference points into the parsed document, so that has to outlive it.
const json& Field(const json& obj, const std::string& where, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw FieldError(where + "." + key + ": missing");
    return *it;
}

std::string Text(const json& v, const std::string& where) {
    if (!v.is_string()) throw FieldError(where + ": expected a text");
    return v.get<std::string>();
}

std::string OptionalText(const json& obj, const std::string& where, const char* key) {
    auto it = obj.find(key);
    // An explicit null counts as absent, but a value of another type is still an error.
    return it == obj.end() || it->is_null() ? std::string() : Text(*it, where + "." + key);
}

int OptionalInt(const json& obj, const std::string& where, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return 0;
    // Stricter than OptionalText(): an explicit null is refused, and so is 3.0, which is parsed as
    // a floating-point number.
    if (!it->is_number_integer()) throw FieldError(where + "." + key + ": expected a whole number");
    return it->get<int>();
}

std::string Name(const json& obj, const std::string& where) {
    std::string name = Text(Field(obj, where, "name"), where + ".name");
    if (name.empty()) throw FieldError(where + ".name: empty");
    return name;
}

const json& List(const json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end()) throw FieldError(std::string(key) + ": missing");
    if (!it->is_array()) throw FieldError(std::string(key) + ": expected a list");
    return *it;
}

}  // namespace

// An empty path gives "Coin", not "/Coin".
std::string FullName(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "/" + name;
}

std::optional<SoundTable> LoadSoundTable(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SoundTable> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw, so
    // FieldError is the only type caught below.
    json root = json::parse(in, nullptr, false);
    if (root.is_discarded()) return fail("not valid JSON");
    if (!root.is_object()) return fail("expected an object with \"musics\" and \"sounds\"");

    // File names in the table are relative to the table's own folder, not to the working
    // directory.
    const std::filesystem::path folder = file.parent_path();
    SoundTable table;
    try {
        const json& musics = List(root, "musics");
        for (size_t i = 0; i < musics.size(); ++i) {
            std::string where = "musics[" + std::to_string(i) + "]";
            const json& m = musics[i];
            if (!m.is_object()) throw FieldError(where + ": expected an object");
            MusicTrack t;
            t.name = Name(m, where);
            t.path = OptionalText(m, where, "path");
            t.id = OptionalInt(m, where, "id");
            std::string clip = Text(Field(m, where, "file"), where + ".file");
            // A null result is kept, so the track can still be found by name and FadeRoutine() has
            // to cope with a null clip.
            t.track = engine::AudioClip::Load(folder / clip);  // logs a missing file
            table.musics.push_back(std::move(t));
        }
        const json& sounds = List(root, "sounds");
        for (size_t i = 0; i < sounds.size(); ++i) {
            std::string where = "sounds[" + std::to_string(i) + "]";
            const json& s = sounds[i];
            if (!s.is_object()) throw FieldError(where + ": expected an object");
            Sound sound;
            sound.name = Name(s, where);
            sound.path = OptionalText(s, where, "path");
            sound.id = OptionalInt(s, where, "id");
            const json& clips = Field(s, where, "clips");
            if (!clips.is_array()) throw FieldError(where + ".clips: expected a list");
            for (size_t c = 0; c < clips.size(); ++c) {
                std::string clip = Text(clips[c], where + ".clips[" + std::to_string(c) + "]");
                // Clips that do not load are left out, so the list holds no null; a sound may end
                // up with none, which TakeSound() refuses.
                if (const engine::AudioClip* loaded = engine::AudioClip::Load(folder / clip))
                    sound.clips.push_back(loaded);
            }
            table.sounds.push_back(std::move(sound));
        }
    } catch (const FieldError& e) {
        // The table is local, so entries read before the bad one are dropped with it.
        return fail(e.what());
    }
    return table;
}

}  // namespace game
