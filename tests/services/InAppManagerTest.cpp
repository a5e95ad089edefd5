// The store path as a player meets it: a purchase asked for, the store's sheet tapped, the pack
// credited once the game has focus, and every way it can go wrong answered with a failure.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/GridCreator.h"
#include "platform/AppEvents.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/store/Receipt.h"
#include "platform/store/StoreDialog.h"
#include "platform/ui/UISystem.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "services/InAppManager.h"

namespace {

namespace fs = std::filesystem;
using engine::store::StoreDialog;
using game::InAppManager;
using game::ItemID;
using game::User;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class InApp : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        dir_ = fs::temp_directory_path() /
               ("gl_store_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        User::Instance().userData = User::NewUserData(game::GridCreator::Instance());
    }
    void TearDown() override {
        Stop();
        game::InAppManager::Uninstall();
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
        engine::Log::SetStderr(true);
    }

    // A new run of the game: an engine with touches and the interface, the manager installed and
    // its store started.
    void Boot() {
        Stop();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine_->AddSystem(std::make_unique<engine::InputSystem>());
        engine_->AddSystem(std::make_unique<engine::ui::UISystem>());
        ASSERT_TRUE(InAppManager::Install());
        engine_->RunFrames(3);
    }
    void Stop() {
        engine::Input::Reset();
        engine_.reset();
        SetFocus(true);
    }
    InAppManager& manager() { return *InAppManager::Instance(); }

    // The window's focus as the engine reports it.
    void SetFocus(bool focus) { engine::AppEvents::SetFocus(focus); }

    // Asks for a pack as the purchase dispatcher does; the answers land in `answers`.
    void Purchase(ItemID sku) {
        game::services::PurchaseProduct(sku, [this](bool ok) { answers.push_back(ok); });
    }
    // Taps a button of the store's sheet as a player would.
    void Tap(StoreDialog::Choice choice) {
        engine_->RunFrames(1);  // the sheet is laid out
        std::optional<engine::Vec2> p = StoreDialog::ButtonPoint(choice);
        ASSERT_TRUE(p) << "no store sheet on screen";
        engine::Input::InjectTap(*p);
        engine_->RunFrames(4);
    }
    int Held(ItemID id) { return User::Instance().Item(id); }
    size_t PendingFiles() {
        std::error_code ec;
        size_t n = 0;
        for (auto& e : fs::directory_iterator(dir_ / "store" / "pending", ec)) n += e.path().extension() == ".json";
        return n;
    }

    fs::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<bool> answers;
};

TEST_F(InApp, ABoughtPackIsCreditedAndAnsweredOnce) {
    Boot();
    ASSERT_TRUE(manager().IsInitialized());
    Purchase(ItemID::pack_gold_1);
    EXPECT_TRUE(manager().showingIAP);
    ASSERT_NE(StoreDialog::Current(), nullptr);
    Tap(StoreDialog::Choice::Buy);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(Held(ItemID::pack_gold_1), 1);
    EXPECT_EQ(Held(ItemID::IAP_Count), 1);
    EXPECT_FALSE(manager().showingIAP);
    EXPECT_EQ(StoreDialog::Current(), nullptr);
    EXPECT_EQ(manager().transactionID.size(), 32u);
    EXPECT_EQ(PendingFiles(), 0u);  // credited, so the store forgot it
    engine_->RunFrames(5);
    EXPECT_EQ(answers.size(), 1u);
}

// Each way a purchase fails: nothing is credited, the requester hears false once, the flow ends.
TEST_F(InApp, EveryFailedPurchaseAnswersFalseAndCreditsNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> before;  // after the store started
        ItemID sku;
        bool tapCancel;
        bool tapBuy;
    };
    const Case cases[] = {
        {"cancelled", {}, ItemID::pack_gold_2, true, false},
        {"unknown product", {}, ItemID::Gold, false, false},
        // Signed by the local store, but the game trusts another key: a forged receipt.
        {"forged receipt",
         [](const fs::path& dir) {
             Write(dir / "store.json",
                   R"({"publicKey": ")" + std::string(64, 'a') + R"(", "currency": "USD"})");
         },
         ItemID::pack_gold_3, false, true},
        {"store settings gone bad",
         [](const fs::path& dir) { Write(dir / "store.json", "{\"publicKey\": 12"); },
         ItemID::pack_gold_3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        User::Instance().userData = User::NewUserData(game::GridCreator::Instance());
        fs::remove_all(dir_ / "store");
        fs::remove(dir_ / "store.json");
        Boot();
        if (c.before) c.before(dir_);
        Purchase(c.sku);
        if (c.tapCancel) Tap(StoreDialog::Choice::Cancel);
        if (c.tapBuy) Tap(StoreDialog::Choice::Buy);
        engine_->RunFrames(3);
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(Held(ItemID::IAP_Count), 0);
        EXPECT_EQ(Held(c.sku == ItemID::Gold ? ItemID::Gold : c.sku), 0);
        EXPECT_FALSE(manager().showingIAP);
        EXPECT_EQ(StoreDialog::Current(), nullptr);
        EXPECT_EQ(PendingFiles(), 0u);  // a refused receipt is not offered again
    }
}

TEST_F(InApp, AStoreThatCannotStartFailsPurchasesAndShowsFallbackPrices) {
    Write(dir_ / "store.json", "[1, 2");
    engine::Log::Capture log;
    Boot();
    EXPECT_FALSE(manager().IsInitialized());
    size_t storeLines = 0;
    for (const auto& l : log.lines())
        if (l.level == engine::LogLevel::Error) storeLines += l.text.find("store.json") != std::string::npos;
    EXPECT_EQ(storeLines, 1u);
    EXPECT_EQ(log.errorCount(), 1u);
    EXPECT_EQ(Read(dir_ / "store.json"), "[1, 2");  // the player's file is left for them to mend
    Purchase(ItemID::pack_remove_ads);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(manager().showingIAP);
    EXPECT_EQ(StoreDialog::Current(), nullptr);
    EXPECT_EQ(game::services::GetPrice(ItemID::pack_remove_ads), "1.99$");
    EXPECT_EQ(game::services::GetPrice(ItemID::pack_gold_1), "0.99$");
}

TEST_F(InApp, PricesAreTheStoresOnceItStartedInItsCurrency) {
    struct Case {
        const char* currency;
        const char* removeAds;
    };
    for (Case c : {Case{"USD", "$1.99"}, Case{"EUR", "1,99 \xE2\x82\xAC"}, Case{"JPY", "\xC2\xA5" "300"}}) {
        fs::remove_all(dir_ / "store");
        Write(dir_ / "store.json", std::string(R"({"currency": ")") + c.currency + "\"}");
        Boot();
        EXPECT_EQ(game::services::GetPrice(ItemID::pack_remove_ads), c.removeAds) << c.currency;
    }
    // No manager at all: the authored fallback.
    Stop();
    EXPECT_EQ(game::services::GetPrice(ItemID::pack_gold_3), "9.99$");
}

TEST_F(InApp, AFocusLostDuringTheSheetHoldsTheCreditUntilFocusReturns) {
    Boot();
    Purchase(ItemID::pack_remove_ads);
    SetFocus(false);
    Tap(StoreDialog::Choice::Buy);
    engine_->RunFrames(20);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(Held(ItemID::IAP_Count), 0);
    EXPECT_TRUE(manager().showingIAP);
    SetFocus(true);
    engine_->RunFrames(2);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(Held(ItemID::pack_remove_ads), 1);
    EXPECT_EQ(Held(ItemID::IAP_Count), 1);
    EXPECT_FALSE(manager().showingIAP);
}

// A purchase paid but not yet credited when the game stopped is offered again at the next start:
// credited when its receipt file is the store's, refused when someone edited it.
TEST_F(InApp, APendingPurchaseIsCreditedAtTheNextStartUnlessItsReceiptWasAltered) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        int credited;
    };
    const Case cases[] = {
        {"as the store wrote it", {}, 1},
        // The signed facts say pack_gold_1; the file now claims the big pack.
        {"product swapped", [](nlohmann::json& j) { j["productId"] = "pack_gold_3"; }, 0},
        {"payload altered",
         [](nlohmann::json& j) {
             nlohmann::json r = nlohmann::json::parse(j["receipt"].get<std::string>());
             std::string p = r["Payload"];
             p[4] = p[4] == 'A' ? 'B' : 'A';
             r["Payload"] = p;
             j["receipt"] = r.dump();
         },
         0},
        {"not a receipt", [](nlohmann::json& j) { j["receipt"] = "free gold"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        User::Instance().userData = User::NewUserData(game::GridCreator::Instance());
        fs::remove_all(dir_ / "store");
        fs::remove(dir_ / "store.json");
        Boot();
        Purchase(ItemID::pack_gold_1);
        SetFocus(false);
        Tap(StoreDialog::Choice::Buy);
        ASSERT_EQ(PendingFiles(), 1u);
        Stop();  // the game goes away before it had focus again
        EXPECT_EQ(Held(ItemID::pack_gold_1), 0);
        if (c.edit) {
            for (auto& e : fs::directory_iterator(dir_ / "store" / "pending")) {
                nlohmann::json j = nlohmann::json::parse(Read(e.path()));
                c.edit(j);
                Write(e.path(), j.dump());
            }
        }
        Boot();
        engine_->RunFrames(3);
        EXPECT_EQ(Held(ItemID::pack_gold_1), c.credited);
        EXPECT_EQ(Held(ItemID::pack_gold_3), 0);
        EXPECT_EQ(Held(ItemID::IAP_Count), c.credited);
        EXPECT_EQ(PendingFiles(), 0u);
        Boot();  // and never again
        EXPECT_EQ(Held(ItemID::IAP_Count), c.credited);
    }
}

// A kill while the store wrote its key or a purchase leaves a temporary file in its folders; the
// next start removes it and loses nothing the store had finished writing.
TEST_F(InApp, TheNextStartRemovesTheStoresUnfinishedWrites) {
    Boot();
    Purchase(ItemID::pack_gold_1);
    SetFocus(false);
    Tap(StoreDialog::Choice::Buy);
    ASSERT_EQ(PendingFiles(), 1u);
    Stop();
    const fs::path left[] = {dir_ / "store" / ".signing.key.tmp-Ab3dE9",
                             dir_ / "store" / "pending" / ".t-1.json.tmp-Q1w2E3"};
    for (const fs::path& file : left) Write(file, "half a write");
    Boot();
    engine_->RunFrames(3);
    for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(Held(ItemID::pack_gold_1), 1);
    EXPECT_EQ(PendingFiles(), 0u);
}

TEST_F(InApp, TheSigningKeyStaysInTheStoresOwnFile) {
    engine::Log::Capture log;
    Boot();
    fs::path keyFile = dir_ / "store" / "signing.key";
    ASSERT_TRUE(fs::exists(keyFile));
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string seed = Read(keyFile);
    while (!seed.empty() && seed.back() == '\n') seed.pop_back();
    ASSERT_EQ(seed.size(), 64u);
    // The game holds the public half only.
    std::optional<engine::store::SigningKey> key = engine::store::SigningKey::FromSeedHex(seed);
    ASSERT_TRUE(key);
    nlohmann::json settings = nlohmann::json::parse(Read(dir_ / "store.json"));
    EXPECT_EQ(settings["publicKey"], engine::store::ToHex(key->publicKey().data(), 32));
    EXPECT_EQ(Read(dir_ / "store.json").find(seed), std::string::npos);
    Purchase(ItemID::pack_gold_1);
    Tap(StoreDialog::Choice::Buy);
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find(seed), std::string::npos) << l.text;
    EXPECT_EQ(Read(dir_ / "settings.json").find(seed), std::string::npos);
}

// No key material is built into the game: nothing in its sources or content looks like a key or
// a seed (a run of 64 hex digits or more, or a long base64 run outside the pictures).
TEST(NoSecretInTheClient, SourcesAndContentHoldNoKey) {
    // Whether the text holds a run of hex digits as long as a key or seed (64 digits).
    auto hexKey = [](const std::string& body) {
        size_t run = 0;
        for (char ch : body) {
            run = std::isxdigit(static_cast<unsigned char>(ch)) ? run + 1 : 0;
            if (run >= 64) return true;
        }
        return false;
    };
    // Whether it holds a base64 run as long as a 32-byte key (43 characters) mixing upper and
    // lower case letters and digits, as random bytes do (a file path does not).
    auto base64Key = [](const std::string& body) {
        size_t i = 0;
        while (i < body.size()) {
            size_t j = i;
            bool upper = false, lower = false, digit = false;
            int slashes = 0;
            for (; j < body.size(); ++j) {
                unsigned char ch = static_cast<unsigned char>(body[j]);
                if (!(std::isalnum(ch) || ch == '+' || ch == '/')) break;
                upper = upper || std::isupper(ch);
                lower = lower || std::islower(ch);
                digit = digit || std::isdigit(ch);
                slashes += ch == '/';
            }
            if (j - i >= 43 && upper && lower && digit && slashes <= 2) return true;
            i = j + 1;
        }
        return false;
    };
    std::vector<std::string> found;
    for (const char* root : {"src", "content"}) {
        fs::path base = fs::path(GL_CONTENT_DIR).parent_path() / root;
        for (auto& e : fs::recursive_directory_iterator(base)) {
            if (!e.is_regular_file()) continue;
            std::string ext = e.path().extension().string();
            bool text = ext == ".h" || ext == ".cpp" || ext == ".json" || ext == ".md" || ext == ".txt" || ext == ".svg";
            if (!text) continue;
            std::string body = Read(e.path());
            if (hexKey(body)) found.push_back(e.path().string() + " (hex)");
            // Pictures carry path data; the rest has no business with long base64 runs.
            if (ext != ".svg" && base64Key(body)) found.push_back(e.path().string() + " (base64)");
        }
    }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
