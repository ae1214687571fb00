// The profile, verification and KYC screens of the lobby scene as the program builds them, on the
// real hub against the test HTTPS server and a scripted game server: what goes out, what the screens
// show for each answer, and the cases where a naive screen would go wrong (a failed upload, a file
// that is no picture, a send time from nowhere, impossible dates, a photo picked before a tab switch,
// an answer after sign-out).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "account/ProfileView.hpp"
#include "account/VerificationPanel.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/headless/HeadlessImagePickerService.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "scenes/LobbyScene.hpp"
#include "session/GameUtil.hpp"
#include "session/HubFixture.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "wallet/BankPanel.hpp"
#include "wallet/KycForm.hpp"
#include "wallet/KycView.hpp"
#include "wallet/PancardPanel.hpp"

namespace {

using ludo::account::ProfileView;
using ludo::account::VerificationPanel;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
using ludo::testsupport::ScriptedPeer;
using ludo::wallet::KycView;
using ludo::wallet::PancardPanel;

// Drives the lobby's account screens by taps and typed text and checks both what the player sees
// and what the server received. SetUp brings the program into the lobby over a scripted connection
// and signs a player in. Each test sets the HTTPS routes it needs before the tap that causes the
// request, then runs frames until an answer has shown itself. Handlers that share variables with a
// test do so through atomics. Tests end a session by resetting Application::user.
class ProfileKycPanelsTest : public ludo::testsupport::HubFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp so that the value is already there when the fixture starts the
        // program.
        cashGame_ = true;
        HubFixture::SetUp();
        // This is static and would otherwise carry a game list over from an earlier test in the
        // same process.
        ludo::lobby::SelectionColor::gameListResponse.reset();
        engine_->scenes().registerScene("LobbyScene", &ludo::scenes::buildLobbyScene);
        ScriptedPeer::Options o;
        o.greet = true;
        o.autoPong = true;
        peer_.emplace(o);
        connectTo(*peer_);
        // The scene is registered before connectTo() and awaited after it, so the objects that
        // at() looks up exist once SetUp is done.
        ASSERT_TRUE(runUntil([&] { return engine_->scenes().activeSceneName() == "LobbyScene"; }));
        runFrames(3);
        // Signed in only after the lobby is up; the KYC and profile screens open for a present
        // user and turn to the login panel without one.
        LudoGame::Application::user.emplace();
        auto& u = *LudoGame::Application::user;
        u.fullName = "Asha Rao";
        u.email = "asha@example.com";
        u.mobileNo = "9876543210";
        u.token = "token-asha";
        u.image = "3";
        // A plain pointer to the picker the services own, valid only while they stay installed.
        // The cast gives null for any other kind of picker, which the check below catches.
        picker_ = dynamic_cast<ludo::frontend::HeadlessImagePickerService*>(
            ludo::engine::Services::instance().imagePicker.get());
        ASSERT_NE(picker_, nullptr);
        // The process id in the name keeps test processes running side by side out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() / ("ludo-panels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code the removal reports trouble instead of throwing, so the rest of the
        // teardown still runs.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        // The base fixture goes down first, so the scripted peer outlives the client that is
        // connected to it.
        HubFixture::TearDown();
        peer_.reset();
    }
    ludo::engine::GameObject* at(const std::string& path) { return engine_->find("LobbyCanvas/" + path); }
    bool shown(const std::string& path) {
        // False for a hidden object and for a path that finds nothing alike, so a check for "not
        // shown" depends on the path being spelled right.
        auto* o = at(path);
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) {
        auto result = engine_->eventSystem().click(at(path));
        ASSERT_TRUE(result.ok) << path << ": " << result.error;
        // One frame lets the effects of the click take place before the test looks.
        runFrames(1);
    }
    void type(const std::string& path, const std::string& text) {
        auto* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        // setText notifies the field's listeners as typing does, so the date filters run;
        // setTextWithoutNotify, used elsewhere, goes past them.
        o->getComponent<ludo::engine::InputField>()->setText(text);
    }
    std::string field(const std::string& path) {
        auto* o = at(path);
        return o ? o->getComponent<ludo::engine::InputField>()->text() : "<none>";
    }
    std::string message() {
        auto* m = ludo::ui::MessageView::instance;
        // An empty string means no message is showing: the label keeps its old text while hidden,
        // so the view's state is checked first.
        return m && m->gameObject().activeInHierarchy() ? m->message->text : std::string();
    }
    void closeMessage() {
        // Must be called between two expected messages, or the first would be read again as the
        // second.
        if (ludo::ui::MessageView::instance) ludo::ui::MessageView::instance->gameObject().setActive(false);
    }
    bool loaderShown() {
        auto* l = ludo::ui::LoaderView::instance;
        return l && l->gameObject().activeInHierarchy();
    }
    /// Waits in real time (frames running) for a message.
    std::string awaitMessage() {
        // The result of the wait is not used: if time runs out, the returned string is empty and
        // the caller's comparison fails.
        runUntil([&] { return !message().empty(); });
        std::string m = message();
        closeMessage();
        return m;
    }
    // Makes a plain gold picture with ImageMagick's convert, which has to be on the path.
    // png("pan.png", 200, 120) runs it with -size 200x120 and returns the file's full path.
    std::string png(const std::string& name, int w, int h) {
        const auto file = dir_ / name;
        const std::string command =
            "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:gold " + file.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return file.string();
    }
    // Plays the part of the system's file dialog. It belongs after a tap on an upload or photo
    // button, as the picker must accept the answer.
    void pick(const std::string& file) {
        ludo::engine::ImagePickAnswer a;
        a.kind = ludo::engine::ImagePickAnswer::Kind::File;
        a.file = file;
        ASSERT_TRUE(picker_->answer(a));
        runFrames(1);
    }
    void openKyc(const char* tab) {
        KycView::show(tab);
        runFrames(3);
    }

    std::optional<ScriptedPeer> peer_;
    ludo::frontend::HeadlessImagePickerService* picker_ = nullptr;
    std::filesystem::path dir_;
};

// Prefixes below LobbyCanvas, each ending in a slash so that an object's name can be added
// directly.
constexpr const char* kProfile = "ProfileView/popUp/";
constexpr const char* kPan = "KycView/popUp/Panels/PancardPanel/";
constexpr const char* kVerify = "KycView/popUp/Panels/VerificationPanel/";
constexpr const char* kBank = "KycView/popUp/Panels/BankPanel/";

TEST_F(ProfileKycPanelsTest, AFailedUploadAPictureThatIsNoneAndAFileTooLargeEachSaySoAndHideTheLoader) {
    // Only the failing answer is set up; the two bad files further down must never get as far as a
    // request.
    https().route("POST", "/api/v1/profileimageupdate", [](const RecordedRequest&) {
        return Reply{502, "down"};
    });
    ProfileView::instance->show();
    engine_->advance(0.4);

    // Refused by the transport: a message, the loader gone, the screen still open.
    tap(std::string(kProfile) + "uploadButton");
    pick(png("me.png", 300, 300));
    // The loader has to be seen up first; without this, the later check that it is gone would also
    // pass if it never came.
    EXPECT_TRUE(loaderShown());
    EXPECT_EQ(awaitMessage(), ProfileView::uploadFailedText);
    EXPECT_FALSE(loaderShown());
    EXPECT_TRUE(shown("ProfileView"));

    // The name claims a JPEG but the content is text, so only a look at the content can refuse it.
    const auto notPicture = dir_ / "notes.jpg";
    std::ofstream(notPicture) << "plain words";
    const auto huge = dir_ / "huge.png";
    {
        // A real picture's header in front of more than 4 MB.
        std::ifstream in(png("small.png", 4, 4), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 4 << 20 is 4194304 bytes, so this file is one byte over the limit. Its genuine PNG
        // header keeps it from being refused as no picture at all.
        bytes.resize((4u << 20) + 1, '\0');
        std::ofstream(huge, std::ios::binary) << bytes;
    }
    const struct {
        std::string file;
        const char* said;
    } cases[] = {{notPicture.string(), "Please choose a JPEG or PNG picture."},
                 {huge.string(), "Please choose a picture of at most 4 MB."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Counted per case, since the failed upload above has already left requests behind.
        const auto before = https().requests().size();
        tap(std::string(kProfile) + "uploadButton");
        pick(c.file);
        // Read at once, without waiting, because the refusal is made locally and needs no server.
        EXPECT_EQ(message(), c.said);
        EXPECT_FALSE(loaderShown());
        closeMessage();
        // A few frames give a wrongly started upload the chance to show up in the count.
        runFrames(5);
        EXPECT_EQ(https().requests().size(), before) << "nothing is uploaded";
    }
}

TEST_F(ProfileKycPanelsTest, ASendTimeThatIsNoTimeOrLiesAheadCountsAsNeverSent) {
    // A fixed clock makes the expected values exact; remainingMs() takes the time as an argument
    // for that.
    const std::int64_t now = 1'700'000'000'000;
    // The result is send time + 180000 - now: 1699999821000 gives 1000, and 1699999819000 gives
    // -1000. Unusable values count as a send time of 0, so 180000 - now is far below zero and a
    // new code may be sent.
    const struct {
        const char* stored;
        std::int64_t expected;
    } cases[] = {
        {"0", 180'000 - now},
        {"", 180'000 - now},
        {"abc", 180'000 - now},
        {"12x", 180'000 - now},
        {"-5000", 180'000 - now},
        {"99999999999999999999999", 180'000 - now},
        {"1700000010000", 180'000 - now}, // ten seconds ahead of the clock
        {"1699999821000", 1'000},         // 179 s ago: one second left
        {"1699999819000", -1'000},        // 181 s ago: ready
        {" 1699999821000 ", 1'000},
    };
    // Spaces around a number are accepted, but "12x" is not read as 12: the whole text has to be a
    // number.
    for (const auto& c : cases)
        EXPECT_EQ(VerificationPanel::remainingMs(c.stored, 180, now), c.expected) << "'" << c.stored << "'";

    // In the panel: a stored time ahead of now shows the send button at once.
    ludo::engine::Prefs::instance().setString(
        LudoGame::Constants::PKeys::LastEmailOtpSendTime,
        std::to_string(ludo::session::GameUtil::milliSecond() + 3'600'000));
    openKyc("Verification");
    EXPECT_TRUE(shown(std::string(kVerify) + "resendEmailButton"));
    EXPECT_FALSE(shown(std::string(kVerify) + "emailTimer"));
}

TEST_F(ProfileKycPanelsTest, AVerifyAnswerAfterSignOutChangesNothing) {
    // Holds the server's answer back until the player is signed out, which makes the order of the
    // two events certain.
    std::atomic<bool> release{false};
    https().route("POST", "/api/v1/verification-email-otp/handler", [&](const RecordedRequest&) {
        // The wait is on the server's side, so the test can go on running frames. Without the
        // release below, no answer would ever be sent.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A success on purpose: a panel that didn't look at the user again would now show the
        // verified mark.
        return Reply{200, R"({"status":true,"message":"Verified","code":0,"data":null})"};
    });
    openKyc("Verification");
    type(std::string(kVerify) + "emailIdOTPIF", "123456");
    tap(std::string(kVerify) + "emailOTPVerifyButton");
    LudoGame::Application::user.reset(); // signed out while the check is on its way
    release = true;
    // The loader goes once the late answer has been dealt with; only then does the lack of a
    // message mean something.
    runUntil([&] { return !loaderShown(); });
    runFrames(5);
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(shown(std::string(kVerify) + "emailVerifyImage"));
}

TEST_F(ProfileKycPanelsTest, DateFieldsTakeDigitsInRangeAndTheSentDateIsTrimmedAndPadded) {
    https().route("POST", "/api/v1/getkycid", [](const RecordedRequest&) {
        return Reply{200, R"({"status":true,"message":"","data":[]})"};
    });
    openKyc("Pancard");
    // The panel loads its record on opening. Typing waits for that answer so that it can't change
    // the fields halfway through.
    runUntil([&] { return !loaderShown(); });
    auto* p = PancardPanel::instance;
    ASSERT_NE(p, nullptr);
    // While typing.
    const struct {
        const char* fieldName;
        const char* typed;
        const char* kept;
    } typing[] = {{"dobDDIF", "32", ""},     {"dobDDIF", "31", "31"},       {"dobDDIF", "4x", "4"},
                  {"dobMMIF", "13", ""},     {"dobMMIF", "12", "12"},       {"dobMMIF", "-1", "1"},
                  {"dobYYYYIF", "1919", ""}, {"dobYYYYIF", "1990", "1990"}, {"dobYYYYIF", "20a", "20"}};
    // Letters and signs are dropped, so "4x" becomes "4" and "-1" becomes "1". A number out of
    // range empties the field and is not cut to the nearest limit. An unfinished year such as "20"
    // stays, or nobody could type one digit after another.
    for (const auto& t : typing) {
        type(std::string(kPan) + t.fieldName, t.typed);
        EXPECT_EQ(field(std::string(kPan) + t.fieldName), t.kept) << t.fieldName << " '" << t.typed << "'";
    }
    // At submission: the checks in order, and the date as sent.
    p->serverIdCardDetail.emplace();
    p->serverIdCardDetail->image = "https://held.example/photo.jpg"; // a photo the operator holds
    // Worked out from the clock, because the latest year accepted moves on with it.
    const int next = PancardPanel::currentYear() + 1;
    const struct {
        const char *day, *month, *year;
        const char* problem; // nullptr: passes
        const char* sent;
    } cases[] = {
        {"7", "3", "1990", nullptr, "07/03/1990"},
        {"12", "10", "1990", nullptr, "12/10/1990"},
        {" 5", "3 ", "1990", nullptr, "05/03/1990"},
        {"0", "3", "1990", "Please Enter dob Day(DD) from Pan Card!", ""},
        {"5", "0", "1990", "Please Enter dob Month(MM) from Pan Card!", ""},
        {"5", "3", "199", "Please Enter dob Year(YYYY) from Pan Card!", ""},
        {"5", "3", "1919", "Please Enter dob Year(YYYY) from Pan Card!", ""},
    };
    // Set without notifying, so that values the typing filter might alter, such as " 5", reach
    // check() just as written.
    p->nameOnPancardIF->setTextWithoutNotify("Asha Rao");
    p->numberOnPancardIF->setTextWithoutNotify("ABCDE1234F");
    for (const auto& c : cases) {
        p->dobDDIF->setTextWithoutNotify(c.day);
        p->dobMMIF->setTextWithoutNotify(c.month);
        p->dobYYYYIF->setTextWithoutNotify(c.year);
        std::string dob;
        // An empty result means the form passes, and only then is dob compared. " 5", "3 ", "1990"
        // comes out as "05/03/1990": trimmed first, then padded to two digits.
        const auto problem = p->check(dob);
        if (c.problem) {
            EXPECT_EQ(problem.value_or("<passed>"), c.problem) << c.day << "/" << c.month << "/" << c.year;
        } else {
            EXPECT_FALSE(problem) << *problem;
            EXPECT_EQ(dob, c.sent);
        }
    }
    p->dobDDIF->setTextWithoutNotify("5");
    p->dobMMIF->setTextWithoutNotify("3");
    p->dobYYYYIF->setTextWithoutNotify(std::to_string(next));
    std::string dob;
    EXPECT_EQ(p->check(dob).value_or("<passed>"), "Please Enter dob Year(YYYY) from Pan Card!")
        << "next year";
}

TEST_F(ProfileKycPanelsTest, ATabSwitchForgetsAPickedPhotoAndAFailedSubmissionSaysSo) {
    // An empty list means the operator holds no record, so the form starts blank and no record id
    // goes out later.
    https().route("POST", "/api/v1/getkycid", [](const RecordedRequest&) {
        return Reply{200, R"({"status":true,"message":"","data":[]})"};
    });
    // Needed because the test passes through the Bank tab, which loads its own record.
    https().route("POST", "/api/v1/getkycbank", [](const RecordedRequest&) {
        return Reply{200, R"({"status":true,"message":"","data":[]})"};
    });
    https().route("POST", "/api/v1/kycid/handler", [](const RecordedRequest&) {
        return Reply{500, "broken"};
    });
    openKyc("Pancard");
    runUntil([&] { return !loaderShown(); });
    auto fill = [&] {
        type(std::string(kPan) + "nameOnPancardIF", "Asha Rao");
        type(std::string(kPan) + "dobDDIF", "5");
        type(std::string(kPan) + "dobMMIF", "11");
        type(std::string(kPan) + "dobYYYYIF", "1990");
        type(std::string(kPan) + "numberOnPancardIF", "ABCDE1234F");
    };
    fill();
    tap(std::string(kPan) + "photoButton");
    pick(png("pan.png", 200, 120));
    // Shows that the photo was really taken in; otherwise its absence after the switch would prove
    // nothing.
    ASSERT_TRUE(PancardPanel::instance->pancardImageLocalPath.has_value());

    // Away and back: form and photo are both forgotten.
    tap("KycView/popUp/TabView/Tabs/Bank");
    tap("KycView/popUp/TabView/Tabs/Pancard");
    // Coming back loads the record again, so the fields are read only after that answer.
    runUntil([&] { return !loaderShown(); });
    EXPECT_FALSE(PancardPanel::instance->pancardImageLocalPath.has_value());
    EXPECT_EQ(field(std::string(kPan) + "nameOnPancardIF"), "");
    // Everything but the photo is filled in again, so the photo is the one thing left for the form
    // to complain about.
    fill();
    tap(std::string(kPan) + "submitButton");
    EXPECT_EQ(message(), "Please select Pan Card Image!");
    closeMessage();

    // A submission the operator never answers properly is reported, not silently dropped.
    tap(std::string(kPan) + "photoButton");
    pick(png("pan2.png", 200, 120));
    tap(std::string(kPan) + "submitButton");
    EXPECT_EQ(awaitMessage(), std::string(ludo::wallet::kyc::submitFailedText));
    EXPECT_FALSE(loaderShown());
    // The server records a request even when it answers 500, so the content can be checked
    // although the submission failed.
    const RecordedRequest sent = https().lastRequest("/api/v1/kycid/handler");
    ASSERT_NE(sent.part("file"), nullptr);
    // The day was typed as "5" and goes out as "05", so the padding reaches the request itself.
    EXPECT_EQ(sent.part("dobOnId") ? sent.part("dobOnId")->content : "<none>", "05/11/1990");
    EXPECT_EQ(sent.part("id"), nullptr) << "no record was loaded";
}

TEST_F(ProfileKycPanelsTest, TheBankFormChecksInOrderSendsItsRecordAndAnApprovedOneIsReadOnly) {
    // Written by the test and read in the server's handler. Here 1 stands for a declined record
    // and 2 for an approved one.
    std::atomic<int> status{1};
    https().route("POST", "/api/v1/getkycbank", [&](const RecordedRequest&) {
        return Reply{
            200, R"({"status":true,"message":"","data":[{"id":41,"bank":{"id":3,"bankName":""},"status":)" +
                     std::to_string(status.load()) +
                     R"(,"acHolderName":"Asha Rao","accountNumber":"123456","ifsc":"ICIC0000001","image":"",)"
                     R"("remark":"Please send a clearer photo"}]})"};
    });
    https().route("POST", "/api/v1/kycbank/handler", [](const RecordedRequest&) {
        return Reply{200, R"({"status":true,"message":"Submitted for review","code":0,"data":null})"};
    });
    openKyc("Bank");
    auto* bank = ludo::wallet::BankPanel::instance;
    ASSERT_NE(bank, nullptr);
    // Waits for the record itself, since the fields checked next are filled from it.
    ASSERT_TRUE(runUntil([&] { return bank->serverBankDetail.has_value(); }));
    // The answer leaves bankName empty, so the caption must come from the app's own list, looked
    // up by the bank's id.
    EXPECT_EQ(bank->bankNameDropDownIF->value(), 3);
    EXPECT_EQ(bank->bankNameDropDownIF->captionValue(), "ICICI Bank");
    EXPECT_EQ(bank->remarkText->text, "Please send a clearer photo");
    EXPECT_TRUE(bank->submitButton->interactable()) << "a declined record can be corrected";

    // The checks, each in its turn (the held record has no photo).
    const struct {
        int bankId;
        const char *holder, *number, *ifsc;
        const char* said;
    } cases[] = {{0, "Asha Rao", "123456", "ICIC0000001", "Please select Bank name!"},
                 {3, "  ", "123456", "ICIC0000001", "Please Enter account holder name!"},
                 {3, "Asha Rao", " ", "ICIC0000001", "Please Enter bank account no!"},
                 {3, "Asha Rao", "123456", "", "Please Enter IFSC code!"},
                 {3, "Asha Rao", "123456", "ICIC0000001", "Please select Passbook Image!"}};
    // Each of the first four cases spoils one field while the photo is missing throughout, so the
    // field has to be reported before the photo. Text made only of spaces counts as empty.
    for (const auto& c : cases) {
        bank->bankNameDropDownIF->setValueWithoutNotify(c.bankId);
        bank->acHolderNameIF->setTextWithoutNotify(c.holder);
        bank->acNumberIF->setTextWithoutNotify(c.number);
        bank->ifscCodeIF->setTextWithoutNotify(c.ifsc);
        EXPECT_EQ(bank->check().value_or("<passed>"), c.said);
    }

    // With a photo: the record's id, the bank's position and the fields as typed go out.
    tap(std::string(kBank) + "photoButton");
    pick(png("passbook.png", 300, 200));
    tap(std::string(kBank) + "submitButton");
    EXPECT_EQ(awaitMessage(), "Submitted for review");
    const RecordedRequest sent = https().lastRequest("/api/v1/kycbank/handler");
    auto part = [&](const char* name) {
        return sent.part(name) ? sent.part(name)->content : std::string("<none>");
    };
    EXPECT_EQ(part("id"), "41");
    EXPECT_EQ(part("bank.id"), "3");
    EXPECT_EQ(part("ifsc"), "ICIC0000001");
    ASSERT_NE(sent.part("file"), nullptr);
    // The file picked was a PNG, but the content begins with a JPEG's first bytes, so the picture
    // was converted on its way out.
    EXPECT_EQ(sent.part("file")->content.substr(0, 3), std::string("\xff\xd8\xff")) << "sent as JPEG";

    // Approved: nothing can be changed.
    status = 2;
    // Leaving the tab and coming back makes the panel ask again, and the handler now answers with
    // the new status.
    tap("KycView/popUp/TabView/Tabs/Pancard");
    tap("KycView/popUp/TabView/Tabs/Bank");
    // Waiting for any record isn't enough here: the old one with status 1 may still be held until
    // the new answer arrives.
    ASSERT_TRUE(runUntil([&] { return bank->serverBankDetail && bank->serverBankDetail->status == 2; }));
    EXPECT_FALSE(bank->submitButton->interactable());
    EXPECT_FALSE(bank->photoButton->interactable());
    EXPECT_FALSE(bank->bankNameDropDownIF->interactable());
    EXPECT_FALSE(bank->acHolderNameIF->interactable());
}

TEST_F(ProfileKycPanelsTest, WithoutAPlayerKycAndProfileOpenTheLoginPanelInstead) {
    // Opened once with a player present, so the check further down shows that the view was closed
    // and not merely never opened.
    openKyc("Verification");
    ASSERT_TRUE(shown("KycView"));
    LudoGame::Application::user.reset();
    KycView::show("Bank");
    runFrames(2);
    EXPECT_FALSE(shown("KycView"));
    EXPECT_TRUE(shown("logInPanel"));
    // Hidden by hand so that the profile screen has to bring the login panel up by itself.
    at("logInPanel")->setActive(false);
    ProfileView::instance->show();
    runFrames(2);
    EXPECT_FALSE(shown("ProfileView"));
    EXPECT_TRUE(shown("logInPanel"));
}

} // namespace
