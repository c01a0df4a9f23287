#pragma once
// A model's translation from logical control ids to raw ids, its sticks, which
// raw axes read inverted, and whether it offers tilt or pointer values. The two
// Wii remote models change their table and sticks with the attachment.
//
// Made in two phases (make<T>): the constructor, then the attachment (when one
// is given) and the model's own values.

#include <memory>
#include <optional>

#include "gx/input/GxGamepadAnalogStick.h"

namespace gx::input {

class GxGamepadMapping {
 public:
  virtual ~GxGamepadMapping() = default;

  template <class T>
  static std::unique_ptr<T> make(std::optional<GxGamepadAttachment> attachment = std::nullopt) {
    std::unique_ptr<T> mapping(new T());
    if (attachment) mapping->set_attachment(*attachment);
    mapping->initValues();
    return mapping;
  }

  bool supportsMotion = false;
  bool supportsPointer = false;
  const GxGamepadAnalogStick* leftStick = nullptr;
  const GxGamepadAnalogStick* rightStick = nullptr;

  GxGamepadAttachment get_attachment() const { return _attachment; }
  virtual GxGamepadAttachment set_attachment(GxGamepadAttachment value) { return _attachment = value; }

  // The raw id of a logical control; -1 (Logitech's guide: -5) when the model has none.
  virtual int getRawID(int logicalID) const;
  // Whether a raw axis reads inverted.
  virtual bool isAxisFlipped(int rawAxisID) const;
  // leftStick for LEFT_ANALOG_STICK, rightStick for RIGHT_ANALOG_STICK, else null.
  const GxGamepadAnalogStick* getAnalogStick(int logicalID) const;

 protected:
  GxGamepadMapping() = default;
  virtual void initValues() {}

 private:
  GxGamepadAttachment _attachment = GxGamepadAttachment::NONE;
};

class XInputMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class PS4Mapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class MFiMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class PSVitaMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;
  bool isAxisFlipped(int rawAxisID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class OUYAMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class LogitechMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class WiiRemoteMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;
  bool isAxisFlipped(int rawAxisID) const override;
  GxGamepadAttachment set_attachment(GxGamepadAttachment value) override;
  int getRawDefault(int logicalID) const;
  int getRawNunchuk(int logicalID) const;
  int getRawClassicController(int logicalID) const;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

class MayflashWiiRemoteMapping : public GxGamepadMapping {
 public:
  int getRawID(int logicalID) const override;
  GxGamepadAttachment set_attachment(GxGamepadAttachment value) override;
  int getRawDefault(int logicalID) const;
  int getRawNunchuk(int logicalID) const;
  int getRawClassicController(int logicalID) const;

 protected:
  friend class GxGamepadMapping;
  void initValues() override;
};

}  // namespace gx::input
