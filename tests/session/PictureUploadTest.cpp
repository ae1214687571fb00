// The hub's profile picture upload goes to the endpoint table's address, whatever way the base address
// was written in the settings.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Constants.hpp"
#include "session/HubFixture.hpp"
#include "session/ServerManager.hpp"

namespace {

using ludo::session::ServerManager;
using ludo::testsupport::HubFixture;
using ludo::testsupport::RecordedRequest;
using ludo::testsupport::Reply;
using LudoGame::Constants;

// The base SetUp calls deploymentSettings() through the virtual, so this override is already in
// force when the hub is configured, before an engine or scene exists.
class PictureUploadTest : public HubFixture {
protected:
    ludo::session::DeploymentSettings deploymentSettings() override {
        auto s = HubFixture::deploymentSettings();
        // Without its final "/": the endpoint table adds it, a path glued to the text would not.
        if (!s.api_base_url.empty() && s.api_base_url.back() == '/') s.api_base_url.pop_back();
        return s;
    }
};

TEST_F(PictureUploadTest, TheUploadPostsToTheTablesAddressAndReportsTheAnswer) {
    const std::string answer = R"({"status":true,"data":"https://pictures.example/u/1.jpg"})";
    // The handler owns its copy of the answer, because the HTTPS server is static and keeps the
    // route after this test has returned.
    https().route("POST", "/api/v1/profileimageupdate",
                  [answer](const RecordedRequest&) { return Reply(200, answer); });
    storeToken("tok-upload-51c9");
    startProgram();
    ASSERT_NE(ServerManager::Instance, nullptr);

    std::optional<std::string> reported;
    auto sub = ServerManager::UploadImageDoneEventer.add([&](const std::string& m) { reported = m; });
    const std::vector<std::uint8_t> jpeg{0xff, 0xd8, 0xff, 0xe0, 0xff, 0xd9};
    hub().UploadFileByte(jpeg);
    ASSERT_TRUE(runUntil([&] { return reported.has_value(); }));

    // The base address is joined to the path without a separator, so the check passes only if
    // exactly one "/" ends up between them.
    EXPECT_EQ(Constants::SiteUrl::PROFILE_IMAGE_UPLOAD_URL(),
              https().baseUrl() + "api/v1/profileimageupdate");
    EXPECT_EQ(*reported, answer);
    const auto received = requestsTo("/api/v1/profileimageupdate");
    // Requests are counted from this test's SetUp on, so a size of one also rules out a repeated
    // post.
    ASSERT_EQ(received.size(), 1u);
    ASSERT_NE(received[0].part("token"), nullptr);
    EXPECT_EQ(received[0].part("token")->content, "tok-upload-51c9");
    ASSERT_NE(received[0].part("file"), nullptr);
    // Building the string from iterators keeps the raw bytes, those above 0x7f included.
    EXPECT_EQ(received[0].part("file")->content, std::string(jpeg.begin(), jpeg.end()));
}

} // namespace
