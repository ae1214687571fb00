/*
 * Builds the KYC screen: a shaded root with a tab bar above an area in which three forms lie on
 * top of each other. buildKycPanel calls one helper per form; the helper adds the form's
 * component, stores the widgets in its pointers and leaves the form inactive. The verification
 * form is two calls of contactRow, which writes through the pointer addresses packed in RowRefs.
 * The KycView receives the finished TabView and forms, so the choice of form is made outside these
 * builders.
 */
#include "scenes/KycPanel.hpp"

#include <string>

#include "account/VerificationPanel.hpp"
#include "engine/ui/Dropdown.hpp"
#include "scenes/ProfilePanel.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/Tab.hpp"
#include "ui/TabView.hpp"
#include "wallet/BankPanel.hpp"
#include "wallet/KycView.hpp"
#include "wallet/PancardPanel.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

namespace {

constexpr const char* kEmptyPhoto = "Icons/camera";

engine::Text& label(GameObject& parent, std::string_view name, const char* words, float y) {
    return text(child(parent, name, 0, y, 800, 56), words, 38,
                {.alignment = TextAnchor::MiddleLeft, .color = kGold});
}

// The photo of a form: a large button whose child shows the picture.
engine::Button& photo(GameObject& panel, float y, engine::Image*& picture, engine::SpritePtr& empty) {
    // Both `picture` and `empty` are references to the caller's own fields, so this helper fills
    // the form's component directly and returns only the button.
    GameObject& button = child(panel, "photoButton", 0, y, 520, 300);
    image(button, "Ui/panel-light");
    auto& b = button.addComponent<engine::Button>();
    // The sprite comes from the same name the picture starts with, so the form keeps the
    // placeholder at hand after a chosen photo has replaced it.
    empty = engine::Resources::instance().sprite(kEmptyPhoto);
    // The picture covers -90 to 130 of the 300 high button, which leaves the strip below it for
    // the hint, whose top edge is at -93.
    GameObject& shown = child(button, "photo", 0, 20, 440, 220);
    picture = &decor(shown, kEmptyPhoto);
    picture->preserveAspect = true;
    text(child(button, "Hint", 0, -118, 500, 50), "Tap to choose a photo", 36, {.color = kInk});
    return b;
}

// Starts with no words; the form writes to it through the pointer its builder stores.
engine::Text& remark(GameObject& panel, float y) {
    return text(child(panel, "remarkText", 0, y, 860, 110), "", 38, {.color = kGold});
}

// The PAN card form. Its object names repeat the component's member names, so a widget in the tree
// can be matched to its field.
wallet::PancardPanel& buildPancard(GameObject& area) {
    GameObject& root = child(area, "PancardPanel", 0, 0, 940, 1300);
    auto& p = root.addComponent<wallet::PancardPanel>();
    label(root, "NameLabel", "Name on the PAN card", 610);
    p.nameOnPancardIF = &formField(root, "nameOnPancardIF", "Name", 0, 520, 820);
    label(root, "DobLabel", "Date of birth (DD / MM / YYYY)", 410);
    // The three date fields share the line of the 820 wide name field above: they span -410 to
    // -190, -170 to 50 and 70 to 410, with gaps of 20. Changing one width means moving its
    // neighbours.
    p.dobDDIF = &formField(root, "dobDDIF", "DD", -300, 320, 220);
    // The limits of 2, 2 and 4 characters cap the length only; whether the parts make a real date
    // is not checked here.
    p.dobDDIF->setCharacterLimit(2);
    p.dobMMIF = &formField(root, "dobMMIF", "MM", -60, 320, 220);
    p.dobMMIF->setCharacterLimit(2);
    p.dobYYYYIF = &formField(root, "dobYYYYIF", "YYYY", 240, 320, 340);
    p.dobYYYYIF->setCharacterLimit(4);
    label(root, "NumberLabel", "PAN card number", 210);
    p.numberOnPancardIF = &formField(root, "numberOnPancardIF", "ABCDE1234F", 0, 120, 820);
    p.photoButton = &photo(root, -110, p.pancardImage, p.transSprite);
    p.remarkText = &remark(root, -320);
    p.submitButton = &labelButton(root, "submitButton", "Ui/button-green", "Submit", 0, -470, 620, 144,
                                  {.icon = "Icons/send"});
    root.setActive(false);
    return p;
}

// The bank form, laid out like the PAN card form but with a drop-down in place of the first text
// field.
wallet::BankPanel& buildBank(GameObject& area) {
    GameObject& root = child(area, "BankPanel", 0, 0, 940, 1300);
    auto& p = root.addComponent<wallet::BankPanel>();
    label(root, "BankLabel", "Bank", 610);
    GameObject& drop = child(root, "bankNameDropDownIF", 0, 520, 820, 144);
    image(drop, "Ui/input");
    p.bankNameDropDownIF = &drop.addComponent<engine::Dropdown>();
    // The drop-down is given the text in which it shows its current choice. The caption starts
    // empty and no bank is added here, so the list of options has to be filled by other code.
    p.bankNameDropDownIF->setCaptionText(&text(child(drop, "Label", -20, 0, 740, 100), "", 44,
                                               {.alignment = TextAnchor::MiddleLeft, .color = kInk}));
    decor(child(drop, "Arrow", 360, 0, 60, 60), "Icons/menu", kInk);
    p.acHolderNameIF = &formField(root, "acHolderNameIF", "Account holder's name", 0, 370, 820);
    p.acNumberIF = &formField(root, "acNumberIF", "Account number", 0, 215, 820);
    p.ifscCodeIF = &formField(root, "ifscCodeIF", "IFSC code", 0, 60, 820);
    p.photoButton = &photo(root, -150, p.passbookImage, p.transSprite);
    p.remarkText = &remark(root, -355);
    p.submitButton = &labelButton(root, "submitButton", "Ui/button-green", "Submit", 0, -490, 620, 144,
                                  {.icon = "Icons/send"});
    root.setActive(false);
    return p;
}

// One contact row: the contact with its send button (or the verified mark), the count-down, the code
// and its verify button.
struct RowRefs {
    // Each field is the address of a pointer inside the panel, so one function can fill either
    // row. The braces in buildVerification are matched by position: `resend` and `verify` have the
    // same type, so swapping those two would still compile and bind the wrong buttons.
    engine::InputField** contact;
    engine::Button** resend;
    engine::Text** timer;
    engine::InputField** code;
    engine::Button** verify;
    engine::GameObject** mark;
};

void contactRow(GameObject& panel, const std::string& prefix, const char* title, const char* hint, float top,
                engine::ContentType type, RowRefs refs, const char* contactName, const char* resendName,
                const char* timerName, const char* codeName, const char* verifyName, const char* markName) {
    label(panel, prefix + "Label", title, top);
    *refs.contact = &formField(panel, contactName, hint, -120, top - 95, 580, type);
    *refs.resend = &labelButton(panel, resendName, "Ui/button-blue", "Send code", 300, top - 95, 240, 144,
                                {.fontSize = 38});
    // The mark takes the same spot as the send button, and neither is hidden here, so the panel
    // has to decide which of the two is seen.
    GameObject& mark = child(panel, markName, 300, top - 95, 144, 144);
    decor(mark, "Icons/check", kGreen);
    *refs.mark = &mark;
    *refs.timer = &text(child(panel, timerName, 0, top - 200, 820, 56), "", 38,
                        {.alignment = TextAnchor::MiddleLeft, .color = Color::white()});
    *refs.code = &formField(panel, codeName, "6-digit code", -120, top - 305, 580, engine::ContentType::Pin);
    (*refs.code)->contentType = engine::ContentType::Standard;
    (*refs.code)->setCharacterLimit(8);
    *refs.verify = &labelButton(panel, verifyName, "Ui/button-green", "Verify", 300, top - 305, 240, 144,
                                {.fontSize = 38});
}

account::VerificationPanel& buildVerification(GameObject& area) {
    GameObject& root = child(area, "VerificationPanel", 0, 0, 940, 1300);
    auto& v = root.addComponent<account::VerificationPanel>();
    // The tops 600 and 120 lie 480 apart while a row's last line is 305 below its top, so the rows
    // do not run into each other.
    contactRow(root, "Email", "E-mail address", "E-mail", 600, engine::ContentType::EmailAddress,
               {&v.emailIdIF, &v.resendEmailButton, &v.emailTimer, &v.emailIdOTPIF, &v.emailOTPVerifyButton,
                &v.emailVerifyImage},
               "emailIdIF", "resendEmailButton", "emailTimer", "emailIdOTPIF", "emailOTPVerifyButton",
               "emailVerifyImage");
    contactRow(root, "Mobile", "Mobile number", "10-digit number", 120, engine::ContentType::Standard,
               {&v.mobileNoIF, &v.resendMobileNoButton, &v.mobileNoTimer, &v.mobileNoOTPIF,
                &v.mobileNoOTPVerifyButton, &v.mobileVerifyImage},
               "mobileNoIF", "resendMobileNoButton", "mobileNoTimer", "mobileNoOTPIF",
               "mobileNoOTPVerifyButton", "mobileVerifyImage");
    root.setActive(false);
    return v;
}

} // namespace

wallet::KycView& buildKycPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("KycView");
    shade(root, 0.7f);
    auto& view = root.addComponent<wallet::KycView>();

    GameObject& popUp = child(root, "popUp", 0, 0, 1000, 1780);
    image(popUp, "Ui/panel");

    GameObject& header = child(popUp, "Header", 0, 780, 920, 150);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 600, 100), "KYC", 56, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 380, 0, 144, kRed, 64);

    // The bar spans 548 to 692 in the pop-up and the form area below spans -770 to 530, so 18
    // units stay free between them.
    GameObject& bar = child(popUp, "TabView", 0, 620, 940, 144);
    auto& tabs = bar.addComponent<ui::TabView>();
    tabs.tabParent = &child(bar, "Tabs", 0, 0, 940, 144);
    tabs.selectedSprite = engine::Resources::instance().sprite("Ui/tab-on");
    tabs.unselectedSprite = engine::Resources::instance().sprite("Ui/tab-off");
    tabs.selectedFontColor = kInk;
    tabs.unselectedFontColor = Color::white();
    // The two arrays run in step: the first gives the object name, the second the words on the
    // tab. A new tab needs an entry in both, a higher loop bound and new spacing.
    const char* names[] = {"Pancard", "Bank", "Verification"};
    const char* titles[] = {"PAN card", "Bank", "Verify"};
    for (int i = 0; i < 3; ++i) {
        // The tabs' centres fall at -313, 0 and 313; at 305 wide they leave gaps of 8 and together
        // fill 931 of the bar's 940.
        GameObject& tab =
            child(*tabs.tabParent, names[i], -313.0f + static_cast<float>(i) * 313.0f, 0, 305, 144);
        image(tab, "Ui/tab-off");
        tab.addComponent<engine::Button>();
        auto& marker = tab.addComponent<ui::Tab>();
        // The PAN card tab is recorded as the selected one, yet it still wears the tab-off sprite
        // like the others; nothing here applies the selected look.
        if (i == 0) tabs.selectedTab = &marker;
        text(child(tab, "Text", 0, 2, 280, 90), titles[i], 42, {.bold = true});
    }
    view.tabView = &tabs;

    GameObject& area = child(popUp, "Panels", 0, -120, 940, 1300);
    view.pancardPanel = &buildPancard(area);
    view.bankPanel = &buildBank(area);
    view.verificationPanel = &buildVerification(area);

    // The pop-up keeps its full scale and the view gets no pointer to it, so activating the root
    // brings up the frame; a form must be activated as well.
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
