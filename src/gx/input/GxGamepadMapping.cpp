/*
 * Translates the logical control ids the game names into the raw ids of each controller model.
 * Fixed tables, indexed by logical id, are built once from button pairs plus the direction ids of
 * the model's sticks, and each mapping's getRawID looks its answer up there. The same stick
 * descriptors are handed out through leftStick and rightStick, so the ids a stick presses and the
 * ids the tables return agree. The two Wii remote mappings have three tables each and pick one by
 * the current attachment, which also decides their sticks.
 */
#include "gx/input/GxGamepadMapping.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace gx::input {

namespace {

// One more than the highest logical id, RIGHT_STICK_DIGITAL_LEFT at 41. A higher id needs a larger
// table, or lookup answers -1 for it.
constexpr int kTableSize = 42;
using Table = std::array<int, kTableSize>;

// Each pair is {logical, raw}: {0, 6} makes A raw control 6. A logical id listed twice would keep
// its last raw id.
constexpr Table table(std::initializer_list<std::pair<int, int>> entries) {
  Table t{};
  // Unlisted ids must read as no control. Left at 0 they would point to a real one, since 0 is a
  // valid raw id.
  for (int& raw : t) raw = -1;
  for (const auto& [logical, raw] : entries) t[static_cast<size_t>(logical)] = raw;
  return t;
}

// Ids outside the table and gaps inside it both give -1. LEFT_ANALOG_STICK and RIGHT_ANALOG_STICK,
// 19 and 20, are gaps in all the tables: a stick is two axes, and getAnalogStick answers for it.
int lookup(const Table& t, int logicalID) {
  return logicalID >= 0 && logicalID < kTableSize ? t[static_cast<size_t>(logicalID)] : -1;
}

// Adds the direction ids to a copy of the table. The logical order is up, right, down, left while
// the descriptors list up, down, left, right: the XInput left stick with 21, 22, 23, 24 fills 34
// to 37 with 21, 24, 22, 23. A null right stick leaves 38 to 41 at -1.
Table withSticks(Table t, const GxGamepadAnalogStick& left, const GxGamepadAnalogStick* right) {
  t[34] = left.rawUp;
  t[35] = left.rawRight;
  t[36] = left.rawDown;
  t[37] = left.rawLeft;
  if (right != nullptr) {
    t[38] = right->rawUp;
    t[39] = right->rawRight;
    t[40] = right->rawDown;
    t[41] = right->rawLeft;
  }
  return t;
}

// The buttons shared by the XInput, PS4 and MFi layouts.
constexpr Table kXInputButtons = table({{0, 6},
                                        {1, 7},
                                        {2, 8},
                                        {3, 9},
                                        {4, 15},
                                        {5, 16},
                                        {6, 10},
                                        {7, 12},
                                        {8, 13},
                                        {9, 14},
                                        {11, 17},
                                        {12, 18},
                                        {13, 19},
                                        {14, 20},
                                        {17, 4},
                                        {18, 5}});

// Sets GUIDE, logical id 10, which the shared button table leaves at -1.
Table withGuide(Table t, int raw) {
  t[10] = raw;
  return t;
}

// XInput takes the shared buttons without a guide button, so GUIDE answers -1 here.
const Table kXInput = withSticks(kXInputButtons, XInputID::LEFT_ANALOG_STICK, &XInputID::RIGHT_ANALOG_STICK);
// PS4 and MFi both have GUIDE at raw 11 and differ only in the directions: the PS4 sticks start at
// 22, the MFi sticks at 21.
const Table kPS4 = withSticks(withGuide(kXInputButtons, 11), PS4ID::LEFT_ANALOG_STICK, &PS4ID::RIGHT_ANALOG_STICK);
const Table kMFi = withSticks(withGuide(kXInputButtons, 11), MFiID::LEFT_ANALOG_STICK, &MFiID::RIGHT_ANALOG_STICK);
// Both sticks press 21 to 24, so LEFT_STICK_DIGITAL_UP and RIGHT_STICK_DIGITAL_UP both give 21 and
// cannot be told apart. Stick clicks, triggers and GUIDE have no entry.
const Table kPSVita = withSticks(
    table({{0, 6}, {1, 7}, {2, 8}, {3, 9}, {4, 15}, {5, 16}, {6, 10}, {7, 12}, {11, 17}, {12, 18}, {13, 19}, {14, 20}}),
    PSVitaID::LEFT_ANALOG_STICK, &PSVitaID::RIGHT_ANALOG_STICK);
// BACK and START have no entry and answer -1.
const Table kOUYA = withSticks(table({{0, 0},
                                      {1, 1},
                                      {2, 3},
                                      {3, 4},
                                      {4, 6},
                                      {5, 7},
                                      {8, 10},
                                      {9, 11},
                                      {10, 2},
                                      {11, 16},
                                      {12, 15},
                                      {13, 13},
                                      {14, 14},
                                      {17, 8},
                                      {18, 9}}),
                               OUYAID::LEFT_ANALOG_STICK, &OUYAID::RIGHT_ANALOG_STICK);
// The face buttons do not follow the logical order: X is raw 0, A 1, B 2 and Y 3.
const Table kLogitech = withSticks(table({{0, 1},
                                          {1, 2},
                                          {2, 0},
                                          {3, 3},
                                          {4, 4},
                                          {5, 5},
                                          {6, 8},
                                          {7, 9},
                                          {8, 10},
                                          {9, 11},
                                          {10, -5},
                                          {11, 16},
                                          {12, 17},
                                          {13, 18},
                                          {14, 19},
                                          {17, 6},
                                          {18, 7}}),
                                   LogitechID::LEFT_ANALOG_STICK, &LogitechID::RIGHT_ANALOG_STICK);

// For the bare remote. DPAD_UP, DOWN, LEFT and RIGHT are 22 to 25, the ids REMOTE_DPAD presses
// from axes 0 and 1, so these entries and remoteDpad must change together. No stick directions are
// added; 34 to 41 stay -1.
const Table kWiiDefault = table({{0, 11},
                                 {1, 12},
                                 {2, 9},
                                 {3, 10},
                                 {6, 14},
                                 {7, 13},
                                 {10, 15},
                                 {11, 22},
                                 {12, 23},
                                 {13, 24},
                                 {14, 25},
                                 {26, 2},
                                 {27, 3}});
// With the nunchuck, axes 0 and 1 belong to its stick, which presses 28 to 31, and the cross pad
// has raw ids 5 to 8 of its own. Pitch and roll are raw 3 and 2 here, against 2 and 3 on the bare
// remote.
const Table kWiiNunchuk = withSticks(table({{0, 9},
                                            {1, 10},
                                            {2, 13},
                                            {3, 14},
                                            {4, 11},
                                            {6, 16},
                                            {7, 15},
                                            {10, 17},
                                            {11, 5},
                                            {12, 6},
                                            {13, 7},
                                            {14, 8},
                                            {17, 12},
                                            {26, 3},
                                            {27, 2}}),
                                     WiiRemoteID::LEFT_ANALOG_STICK, nullptr);
// Logical ids 30 and 31 have no constant in GxGamepadLogicalID and can be asked for only by
// number. The tilt ids have no entry in this table.
const Table kWiiClassic = withSticks(table({{0, 10},
                                            {1, 9},
                                            {2, 11},
                                            {3, 12},
                                            {4, 15},
                                            {5, 16},
                                            {6, 18},
                                            {7, 17},
                                            {10, 19},
                                            {11, 5},
                                            {12, 6},
                                            {13, 7},
                                            {14, 8},
                                            {17, 13},
                                            {18, 14},
                                            {30, 20},
                                            {31, 21}}),
                                     WiiRemoteID::LEFT_ANALOG_STICK, &WiiRemoteID::RIGHT_ANALOG_STICK);
// As on the other bare remote, the d-pad entries 22 to 25 must equal the ids REMOTE_DPAD presses.
const Table kMayflashDefault =
    table({{0, 10}, {1, 11}, {2, 8}, {3, 9}, {6, 12}, {7, 13}, {10, 19}, {11, 22}, {12, 23}, {13, 24}, {14, 25}});
// There is no right stick here, so raw axes 2 and 3 serve as POINTER_X and POINTER_Y.
const Table kMayflashNunchuk = withSticks(table({{0, 10},
                                                 {1, 11},
                                                 {2, 8},
                                                 {3, 9},
                                                 {4, 15},
                                                 {6, 12},
                                                 {7, 13},
                                                 {10, 19},
                                                 {11, 4},
                                                 {12, 5},
                                                 {13, 6},
                                                 {14, 7},
                                                 {17, 14},
                                                 {28, 2},
                                                 {29, 3}}),
                                          MayflashWiiRemoteID::LEFT_ANALOG_STICK, nullptr);
// Axes 2 and 3 are the right stick here, so the pointer ids have no entry. Both sticks press 26 to
// 29, which makes their directions indistinguishable by id.
const Table kMayflashClassic =
    withSticks(table({{0, 10},
                      {1, 11},
                      {2, 8},
                      {3, 9},
                      {4, 14},
                      {5, 15},
                      {6, 16},
                      {7, 17},
                      {10, 19},
                      {11, 4},
                      {12, 5},
                      {13, 6},
                      {14, 7},
                      {17, 12},
                      {18, 13}}),
               MayflashWiiRemoteID::LEFT_ANALOG_STICK, &MayflashWiiRemoteID::RIGHT_ANALOG_STICK);

// The two Wii remote models: the attachment chooses the sticks and, at every
// call, the table.
template <class RemoteID>
void remoteSticks(GxGamepadAttachment attachment, const GxGamepadAnalogStick*& left,
                  const GxGamepadAnalogStick*& right) {
  // Without an attachment the cross pad stands in as the left stick, in digital mode only. Pushing
  // it up presses 22, while the same axis on a nunchuck presses 28.
  left = attachment == GxGamepadAttachment::NONE ? &RemoteID::REMOTE_DPAD : &RemoteID::LEFT_ANALOG_STICK;
  // Any attachment but the classic controller leaves the right stick null, so users of rightStick
  // must allow for that.
  right = attachment == GxGamepadAttachment::WII_CLASSIC_CONTROLLER ? &RemoteID::RIGHT_ANALOG_STICK : nullptr;
}

// A template because it calls the three table methods on the concrete mapping class. The
// attachment is read at each call, so a change takes effect with the next lookup and nothing is
// cached.
template <class Mapping>
int rawByAttachment(const Mapping& mapping, int logicalID) {
  switch (mapping.get_attachment()) {
    case GxGamepadAttachment::WII_NUNCHUCK: return mapping.getRawNunchuk(logicalID);
    case GxGamepadAttachment::WII_CLASSIC_CONTROLLER: return mapping.getRawClassicController(logicalID);
    case GxGamepadAttachment::NONE: break;
  }
  return mapping.getRawDefault(logicalID);
}

}  // namespace

// The answer of a mapping that supplies no table: no logical id leads to a control.
int GxGamepadMapping::getRawID(int) const { return -1; }

bool GxGamepadMapping::isAxisFlipped(int) const { return false; }

// Gives null for ids other than the two sticks, and also for a stick the mapping lacks, such as
// the right one of a Wii remote with a nunchuck.
const GxGamepadAnalogStick* GxGamepadMapping::getAnalogStick(int logicalID) const {
  if (logicalID == GxGamepadLogicalID::LEFT_ANALOG_STICK) return leftStick;
  if (logicalID == GxGamepadLogicalID::RIGHT_ANALOG_STICK) return rightStick;
  return nullptr;
}

// The descriptors are static constants, also used to build kXInput; the mapping only points at
// them and must not free them.
void XInputMapping::initValues() {
  leftStick = &XInputID::LEFT_ANALOG_STICK;
  rightStick = &XInputID::RIGHT_ANALOG_STICK;
}
int XInputMapping::getRawID(int logicalID) const { return lookup(kXInput, logicalID); }

void PS4Mapping::initValues() {
  leftStick = &PS4ID::LEFT_ANALOG_STICK;
  rightStick = &PS4ID::RIGHT_ANALOG_STICK;
}
int PS4Mapping::getRawID(int logicalID) const { return lookup(kPS4, logicalID); }

void MFiMapping::initValues() {
  leftStick = &MFiID::LEFT_ANALOG_STICK;
  rightStick = &MFiID::RIGHT_ANALOG_STICK;
}
int MFiMapping::getRawID(int logicalID) const { return lookup(kMFi, logicalID); }

void PSVitaMapping::initValues() {
  leftStick = &PSVitaID::LEFT_ANALOG_STICK;
  rightStick = &PSVitaID::RIGHT_ANALOG_STICK;
}
int PSVitaMapping::getRawID(int logicalID) const { return lookup(kPSVita, logicalID); }
// Both vertical axes, raw 1 and 3, count as flipped; the horizontal ones, 0 and 2, do not.
bool PSVitaMapping::isAxisFlipped(int rawAxisID) const {
  return rawAxisID == PSVitaID::LEFT_ANALOG_STICK.y || rawAxisID == PSVitaID::RIGHT_ANALOG_STICK.y;
}

void OUYAMapping::initValues() {
  leftStick = &OUYAID::LEFT_ANALOG_STICK;
  rightStick = &OUYAID::RIGHT_ANALOG_STICK;
}
int OUYAMapping::getRawID(int logicalID) const { return lookup(kOUYA, logicalID); }

void LogitechMapping::initValues() {
  leftStick = &LogitechID::LEFT_ANALOG_STICK;
  rightStick = &LogitechID::RIGHT_ANALOG_STICK;
}
int LogitechMapping::getRawID(int logicalID) const { return lookup(kLogitech, logicalID); }

// Sets no sticks, unlike the mappings above: they depend on the attachment and come from
// set_attachment.
void WiiRemoteMapping::initValues() {
  supportsMotion = true;
  supportsPointer = false;
}
bool WiiRemoteMapping::isAxisFlipped(int rawAxisID) const { return rawAxisID == 4; }
// Sticks and attachment have to change together, since getRawID picks its table by the attachment.
// With a nunchuck but the old sticks, a push would press 22 to 25 while the table answers 28 to 31
// for the directions.
GxGamepadAttachment WiiRemoteMapping::set_attachment(GxGamepadAttachment value) {
  remoteSticks<WiiRemoteID>(value, leftStick, rightStick);
  return GxGamepadMapping::set_attachment(value);
}
int WiiRemoteMapping::getRawID(int logicalID) const { return rawByAttachment(*this, logicalID); }
// This and the next two methods each read one fixed table whatever the current attachment is;
// getRawID chooses between them.
int WiiRemoteMapping::getRawDefault(int logicalID) const { return lookup(kWiiDefault, logicalID); }
int WiiRemoteMapping::getRawNunchuk(int logicalID) const { return lookup(kWiiNunchuk, logicalID); }
int WiiRemoteMapping::getRawClassicController(int logicalID) const { return lookup(kWiiClassic, logicalID); }

// The sticks again wait for set_attachment. Of the three Mayflash tables, the nunchuck one has the
// pointer axes.
void MayflashWiiRemoteMapping::initValues() { supportsPointer = true; }
// Chooses the sticks from the new value itself, not from get_attachment, so this step does not
// depend on the base call that follows.
GxGamepadAttachment MayflashWiiRemoteMapping::set_attachment(GxGamepadAttachment value) {
  remoteSticks<MayflashWiiRemoteID>(value, leftStick, rightStick);
  return GxGamepadMapping::set_attachment(value);
}
int MayflashWiiRemoteMapping::getRawID(int logicalID) const { return rawByAttachment(*this, logicalID); }
int MayflashWiiRemoteMapping::getRawDefault(int logicalID) const { return lookup(kMayflashDefault, logicalID); }
int MayflashWiiRemoteMapping::getRawNunchuk(int logicalID) const { return lookup(kMayflashNunchuk, logicalID); }
int MayflashWiiRemoteMapping::getRawClassicController(int logicalID) const {
  return lookup(kMayflashClassic, logicalID);
}

}  // namespace gx::input
