#pragma once
// DebugOptions: the developer's options, by category, that the debug panel lists (DebugPanel.h).
// The game owns the values; an option only holds the functions that read and change them, so
// the panel always shows the game's own state.
//
//     DebugOptions::AddButton("Cheat", "Gold", [] { GiveGold(); });
//     DebugOptions::AddInt("Cheat Level", "Level", [] { return Level(); }, [](int32_t v) { SetLevel(v); });
//     DebugOptions::Press("Gold");   // what a click on the button does
//
// - Adding an option under a name already present replaces it in place, so installing twice
//   adds nothing twice.
// - Categories are listed in the order their first option was added, options in adding order.
// - Changed(name) is the property-changed notice: the panel logs the option's new value.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DebugOption {
    enum class Kind : uint8_t { Button, Bool, Int, Choice };
    std::string category;
    std::string name;
    Kind kind = Kind::Button;
    std::function<void()> press;               // Button
    std::function<bool()> getBool;             // Bool
    std::function<void(bool)> setBool;
    std::function<int32_t()> getInt;           // Int
    std::function<void(int32_t)> setInt;
    std::function<std::string()> getChoice;    // Choice: one of choices()
    std::function<void(const std::string&)> setChoice;
    std::function<std::vector<std::string>()> choices;

    // The value as text ("true", "12", "Danh_Gan_1"; "" for a button).
    std::string ValueText() const;
};

class DebugOptions {
public:
    static void AddButton(std::string category, std::string name, std::function<void()> press);
    static void AddBool(std::string category, std::string name, std::function<bool()> get,
                        std::function<void(bool)> set);
    static void AddInt(std::string category, std::string name, std::function<int32_t()> get,
                       std::function<void(int32_t)> set);
    static void AddChoice(std::string category, std::string name, std::function<std::vector<std::string>()> choices,
                          std::function<std::string()> get, std::function<void(const std::string&)> set);

    static const std::vector<DebugOption>& All();
    // The categories in listing order.
    static std::vector<std::string> Categories();
    // The option of that name, or null.
    static const DebugOption* Find(std::string_view name);
    // Presses a button option; false (with a log line) when there is no such button.
    static bool Press(std::string_view name);
    // The property-changed notice of an option: logs its new value.
    static void Changed(std::string_view name);
    // Forgets every option (tests).
    static void Clear();

private:
    static void Add(DebugOption option);
};

}  // namespace engine
