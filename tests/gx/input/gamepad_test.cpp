// Gamepads without a device: the mappings of every model, model detection from
// device names, and sticks turned into digital directions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/input/GxGamepad.h"
#include "gx/input/GxGamepadManager.h"

namespace {

using namespace gx::input;
using Model = GxGamepadModel;
using Attachment = GxGamepadAttachment;
using ID = GxGamepadLogicalID;

// Each row builds a pad without a device and asks its mapping for one id. An id with no control on
// the model gives -1, but the LOGITECH guide row expects -5, so -1 is not the sole negative answer
// a caller can meet.
TEST(GamepadMapping, LogicalIdsToRawIdsPerModel) {
  struct Case {
    Model model;
    Attachment attachment;
    // A plain int, because some rows pass bare numbers such as 30 and 31.
    int logical;
    int raw;
  };
  // The same logical id can move with the attachment: DPAD_UP on WII_REMOTE is 22 with none and 5
  // with the nunchuck. Stick directions have raw ids of their own whose start differs by model
  // (LEFT_STICK_DIGITAL_UP is 21 on XINPUT, 22 on PS4), so a raw id means nothing without its
  // model and attachment.
  const Case cases[] = {
      {Model::XINPUT, Attachment::NONE, ID::A, 6},
      {Model::XINPUT, Attachment::NONE, ID::START, 12},
      {Model::XINPUT, Attachment::NONE, ID::GUIDE, -1},
      {Model::XINPUT, Attachment::NONE, ID::DPAD_RIGHT, 20},
      {Model::XINPUT, Attachment::NONE, ID::LEFT_TRIGGER, 4},
      {Model::XINPUT, Attachment::NONE, ID::LEFT_STICK_DIGITAL_UP, 21},
      {Model::XINPUT, Attachment::NONE, ID::LEFT_STICK_DIGITAL_RIGHT, 24},
      {Model::XINPUT, Attachment::NONE, ID::RIGHT_STICK_DIGITAL_LEFT, 27},
      {Model::UNKNOWN, Attachment::NONE, ID::B, 7},
      {Model::PS4, Attachment::NONE, ID::GUIDE, 11},
      {Model::PS4, Attachment::NONE, ID::LEFT_STICK_DIGITAL_UP, 22},
      {Model::PS4, Attachment::NONE, ID::RIGHT_STICK_DIGITAL_RIGHT, 29},
      {Model::MFI, Attachment::NONE, ID::GUIDE, 11},
      {Model::PSVITA, Attachment::NONE, ID::LEFT_STICK_CLICK, -1},
      {Model::PSVITA, Attachment::NONE, ID::RIGHT_STICK_DIGITAL_UP, 21},
      {Model::PSVITA, Attachment::NONE, ID::LEFT_TRIGGER, -1},
      {Model::OUYA, Attachment::NONE, ID::X, 3},
      {Model::OUYA, Attachment::NONE, ID::BACK, -1},
      {Model::OUYA, Attachment::NONE, ID::DPAD_UP, 16},
      {Model::OUYA, Attachment::NONE, ID::RIGHT_STICK_DIGITAL_RIGHT, 30},
      {Model::LOGITECH, Attachment::NONE, ID::GUIDE, -5},
      {Model::LOGITECH, Attachment::NONE, ID::X, 0},
      {Model::LOGITECH, Attachment::NONE, ID::LEFT_STICK_DIGITAL_LEFT, 26},
      {Model::WII_REMOTE, Attachment::NONE, ID::A, 11},
      {Model::WII_REMOTE, Attachment::NONE, ID::DPAD_UP, 22},
      {Model::WII_REMOTE, Attachment::NONE, ID::TILT_PITCH, 2},
      {Model::WII_REMOTE, Attachment::NONE, ID::LEFT_STICK_DIGITAL_UP, -1},
      {Model::WII_REMOTE, Attachment::WII_NUNCHUCK, ID::DPAD_UP, 5},
      {Model::WII_REMOTE, Attachment::WII_NUNCHUCK, ID::TILT_PITCH, 3},
      {Model::WII_REMOTE, Attachment::WII_NUNCHUCK, ID::LEFT_STICK_DIGITAL_RIGHT, 31},
      {Model::WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, 30, 20},
      {Model::WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, 31, 21},
      {Model::WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, ID::RIGHT_STICK_DIGITAL_UP, 32},
      {Model::WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, ID::LEFT_STICK_CLICK, -1},
      {Model::MAYFLASH_WII_REMOTE, Attachment::NONE, ID::GUIDE, 19},
      {Model::MAYFLASH_WII_REMOTE, Attachment::WII_NUNCHUCK, ID::POINTER_X, 2},
      {Model::MAYFLASH_WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, ID::RIGHT_STICK_DIGITAL_UP, 26},
      {Model::MAYFLASH_WII_REMOTE, Attachment::WII_CLASSIC_CONTROLLER, 30, -1},
  };
  for (const Case& c : cases) {
    GxGamepad pad(0, nullptr, c.model, c.attachment);
    EXPECT_EQ(pad.mapping->getRawID(c.logical), c.raw)
        << "model " << int(c.model) << " attachment " << int(c.attachment) << " id " << c.logical;
  }
  // Ids no table lists.
  for (Model model : {Model::LOGITECH, Model::OUYA, Model::PS4, Model::PSVITA, Model::XINPUT,
                      Model::MAYFLASH_WII_REMOTE, Model::WII_REMOTE, Model::MFI}) {
    // UNKNOWN is left out of the models because it uses the XInput mapping, which is already
    // covered.
    GxGamepad pad(0, nullptr, model, Attachment::WII_CLASSIC_CONTROLLER);
    // The probes are negative, fall in gaps between the listed ids, or lie past the end; 42 is one
    // beyond the last id the next test walks.
    for (int logical : {-2, -1, 15, 16, 32, 33, 42, 1000})
      EXPECT_EQ(pad.mapping->getRawID(logical), -1) << int(model) << " " << logical;
  }
}

TEST(GamepadMapping, TheStandardLayoutMapsBackOneToOne) {
  // Every device control of the standard layout but the guide button is named
  // by exactly one logical id of the XInput mapping.
  GxGamepad pad(0, nullptr);
  // One counter for each raw id from 0 to 20.
  std::vector<int> seen(21, 0);
  for (int logical = 0; logical <= 41; ++logical) {
    const int raw = pad.mapping->getRawID(logical);
    // Skips unmapped ids (-1) and the stick directions, which start at 21 and would index past the
    // end of the counters.
    if (raw >= 0 && raw <= 20) ++seen[raw];
  }
  // Ids 0 to 3 are the stick axes and are not checked. From 4 on, a count of 2 would mean two
  // logical ids share a control, and 0 a control that no logical id reaches; only the guide
  // button, raw id 11, may have 0.
  for (int raw = 4; raw <= 20; ++raw) EXPECT_EQ(seen[raw], raw == 11 ? 0 : 1) << raw;
}

TEST(GamepadMapping, SticksAndAttachments) {
  GxGamepad a(0, nullptr), b(1, nullptr);
  EXPECT_EQ(a.mapping->leftStick, b.mapping->leftStick);  // shared descriptors
  // Compares addresses: a mapping points at the static stick descriptor and holds no copy of it.
  EXPECT_EQ(a.mapping->leftStick, &XInputID::LEFT_ANALOG_STICK);

  auto wii = GxGamepadMapping::make<WiiRemoteMapping>(Attachment::WII_CLASSIC_CONTROLLER);
  EXPECT_NE(wii->rightStick, nullptr);
  EXPECT_TRUE(wii->supportsMotion);
  EXPECT_FALSE(wii->supportsPointer);
  // Changing the attachment switches the sticks and the id table of the same mapping object, so a
  // stick pointer read before the call has to be read again. The 22 expected below is the value
  // the first test lists for this model with no attachment.
  wii->set_attachment(Attachment::NONE);
  EXPECT_EQ(wii->leftStick, &WiiRemoteID::REMOTE_DPAD);
  EXPECT_EQ(wii->rightStick, nullptr);
  EXPECT_EQ(wii->getRawID(ID::DPAD_UP), 22);
  EXPECT_EQ(wii->getAnalogStick(ID::LEFT_ANALOG_STICK), &WiiRemoteID::REMOTE_DPAD);
  EXPECT_EQ(wii->getAnalogStick(ID::RIGHT_ANALOG_STICK), nullptr);
  EXPECT_TRUE(wii->isAxisFlipped(4));
  EXPECT_FALSE(wii->isAxisFlipped(1));

  // Leaving the attachment out is not the same as passing NONE: both report NONE, but only the
  // explicit one gets the cross pad as its left stick; here the left stick stays null.
  auto bare = GxGamepadMapping::make<WiiRemoteMapping>();
  EXPECT_EQ(bare->get_attachment(), Attachment::NONE);
  EXPECT_EQ(bare->leftStick, nullptr);

  auto vita = GxGamepadMapping::make<PSVitaMapping>();
  for (int axis = 0; axis <= 5; ++axis) EXPECT_EQ(vita->isAxisFlipped(axis), axis == 1 || axis == 3) << axis;
  EXPECT_TRUE(GxGamepadMapping::make<MayflashWiiRemoteMapping>()->supportsPointer);

  EXPECT_EQ(WiiRemoteID::REMOTE_DPAD.mode, GxAnalogToDigitalMode::ONLY_DIGITAL);
  EXPECT_EQ(XInputID::LEFT_ANALOG_STICK.mode, GxAnalogToDigitalMode::BOTH);
  // The two axes of this stick are not neighbours (11 and 14), so y cannot be worked out as x + 1.
  EXPECT_EQ(OUYAID::RIGHT_ANALOG_STICK.x, 11);
  EXPECT_EQ(OUYAID::RIGHT_ANALOG_STICK.y, 14);
}

TEST(GamepadModel, DetectedFromTheDeviceName) {
  struct Case {
    const char* name;
    Model model;
  };
  // Some names fit more than one model, and then precedence decides: "OUYA and PS4" gives OUYA.
  // "Xbox" alone is not enough for XINPUT, as the "Xbox One Controller" row shows.
  const Case cases[] = {
      {"Wireless Controller", Model::PS4},
      {"Sony PS4 pad", Model::PS4},
      {"Xbox 360 Controller", Model::XINPUT},
      {"XInput Controller", Model::XINPUT},
      {"Xbox One Controller", Model::UNKNOWN},
      {"Nintendo RVL-CNT-01-TR", Model::WII_REMOTE},
      {"Nintendo RVL-CNT-01", Model::WII_REMOTE},
      {"Mayflash Wiimote PC Adapter", Model::MAYFLASH_WII_REMOTE},
      {"OUYA and PS4", Model::OUYA},
      {"Logitech Dual Action", Model::LOGITECH},
      {"MFi Gamepad", Model::MFI},
      {"Some_Pad", Model::UNKNOWN},
      {"", Model::UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(GxGamepadManager::getModelFromDeviceName(c.name), c.model) << c.name;
}

TEST(GamepadModel, ModelsAndMappings) {
  GxGamepad plain(0, nullptr);
  EXPECT_EQ(plain.get_model(), Model::XINPUT);
  GxGamepad unknown(0, nullptr, Model::UNKNOWN);
  EXPECT_EQ(unknown.get_model(), Model::UNKNOWN);
  EXPECT_EQ(unknown.detectedModel, Model::UNKNOWN);
  // An unknown pad still reports UNKNOWN as its model, yet works through the XInput mapping.
  EXPECT_NE(dynamic_cast<XInputMapping*>(unknown.mapping.get()), nullptr);
  // Setting the model puts another mapping object in place, so a mapping pointer taken earlier no
  // longer belongs to the pad. The detected model keeps what the constructor was given.
  unknown.set_model(Model::PS4);
  EXPECT_NE(dynamic_cast<PS4Mapping*>(unknown.mapping.get()), nullptr);
  EXPECT_EQ(unknown.detectedModel, Model::UNKNOWN);
}

// A stick axis moved from one value to another in one step; the direction
// buttons it presses or releases.
TEST(GamepadSticks, AxisCrossingsPressAndReleaseDirections) {
  struct Case {
    const char* name;
    std::vector<double> values;  // the axis value at each step, starting from 0
    int raw;                     // the direction button checked
    // One state per entry of values; the vectors are compared whole, so their lengths must match.
    std::vector<GxInputStatus> states;
  };
  // Raw ids of the XInput mapping, which a pad made without a model gets.
  constexpr int kRight = 24, kLeft = 23;
  const auto JP = GxInputStatus::JUST_PRESSED, P = GxInputStatus::PRESSED, JR = GxInputStatus::JUST_RELEASED,
             R = GxInputStatus::RELEASED;
  // The threshold is 0.5 and the comparison is strict. In the third row 0.8 presses, 0.5 is no
  // longer above the threshold and releases, and the second 0.5 settles to RELEASED. The last two
  // rows watch one jump from both sides: left is released in the very step that presses right.
  const Case cases[] = {
      {"exactly the threshold does not press", {0.5}, kRight, {R}},
      {"just above presses", {0.51, 0.51}, kRight, {JP, P}},
      {"back to exactly the threshold releases", {0.8, 0.5, 0.5}, kRight, {JP, JR, R}},
      {"full left to full right in one step: right", {-1, 1}, kRight, {R, JP}},
      {"full left to full right in one step: left", {-1, 1}, kLeft, {JP, JR}},
  };
  for (const Case& c : cases) {
    // A new pad for each row, so no button state carries over.
    GxGamepad pad(0, nullptr);
    double old = 0;
    std::vector<GxInputStatus> states;
    for (double value : c.values) {
      // The caller supplies the previous value. For a stick resting at 0.51 the second call passes
      // 0.51 twice, which is no crossing, so the button is held and not pressed anew.
      pad.handleAxisMove(0, value, old);
      old = value;
      // The update in the step of a press does not age it: 0.51 still reads JUST_PRESSED here and
      // turns PRESSED at the next step's update. The button list can have empty slots.
      for (const auto& button : pad.buttons())
        if (button) button->update();
      GxGamepadButton* button = pad.getButton(c.raw);
      states.push_back(button->current);
    }
    EXPECT_EQ(states, c.states) << c.name;
  }
}

TEST(GamepadSticks, FlippedAxesModesAndMissingSticks) {
  // The Vita's vertical axes read inverted: pushing "up" on the device presses down.
  GxGamepad vita(0, nullptr, Model::PSVITA);
  // Axis 1 is flipped on this model, so -0.9 counts as 0.9 and lands on the down side. The press
  // can be read at once, before any button update.
  vita.handleAxisMove(1, -0.9, 0);
  EXPECT_EQ(vita.getButton(PSVitaID::LEFT_ANALOG_STICK.rawDown)->current, GxInputStatus::JUST_PRESSED);
  EXPECT_EQ(vita.getButton(PSVitaID::LEFT_ANALOG_STICK.rawUp)->current, GxInputStatus::RELEASED);

  // The remote's cross pad is digital only, which behaves as both.
  GxGamepad wii(0, nullptr, Model::WII_REMOTE, Attachment::NONE);
  wii.handleAxisMove(0, 1, 0);
  // Raw id 25 is this pad's button for the positive end of axis 0; on an XInput pad it is 24.
  EXPECT_TRUE(wii.checkStatusRaw(25, GxInputStatus::JUST_PRESSED));

  // A remote made without any attachment reports NONE through its gamepad
  // (which always passes one), so its cross pad works too.
  EXPECT_TRUE(wii.isAxisForAnalogStick(0));
  // With no attachment, axis 2 is the tilt pitch and belongs to no stick.
  EXPECT_FALSE(wii.isAxisForAnalogStick(2));

  // No device: an update changes nothing, a just pressed button stays so.
  wii.update();
  EXPECT_TRUE(wii.checkStatusRaw(25, GxInputStatus::JUST_PRESSED));
  // -1 is what the mapping returns for an unmapped id, so these lookups have to accept it: no
  // button, and an axis value of 0.
  EXPECT_EQ(wii.getButton(-1), nullptr);
  EXPECT_EQ(wii.getAxisValue(-1), 0);
  // A control that does not exist matches no status, not even RELEASED.
  EXPECT_FALSE(wii.checkStatusRaw(400, GxInputStatus::RELEASED));
  // This pad has no right stick (its descriptor is null), so queries on it answer false and 0.
  EXPECT_FALSE(wii.analog.justMoved.get_RIGHT_STICK());
  EXPECT_EQ(wii.analog.value.get_RIGHT_STICK_X(), 0);
  EXPECT_EQ(wii.motion.get_TILT_PITCH(), 0);  // no device: no value
  GxGamepad pad(0, nullptr);
  EXPECT_FALSE(pad.motion.get_isSupported());
}

}  // namespace
