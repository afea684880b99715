// What the attribute forms of points, lines and polygons share: the user id and the nine
// attribute texts with their calendar and file buttons, the OK rules for those texts, the
// modified flag, and the forms' key rules (Esc never closes a form; Enter only acts on the
// controls that a form names). The style controls are the subclasses'.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "layers/GENATR.h"

class Gen;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The date entry of a date field: opens the calendar (503) on the date the text gives
// (today for an empty text); on OK the chosen day replaces the text as "YYYY-MM-DD". False,
// with the text unchanged, when the calendar was cancelled.
bool PickDateWithCalendar(QWidget* dialog, std::string& dateText);

// The image (image true) or link file choice for a field: an open-file dialog in the
// folder of the field's current text; the chosen path replaces the text. False when
// cancelled.
bool ChooseFormFile(std::string& fieldText, bool image);

// True when the form should swallow the key: Esc always; Enter and Return unless the widget
// with the focus carries one of the control numbers enterIds.
bool SwallowFormKey(const QKeyEvent* event, const QWidget* focus, std::initializer_list<int> enterIds);

// Shows a message and returns false when a text typed into a form cannot be stored in the
// layer files (CP932); label names the field in the message.
bool CheckStorableText(const std::string& text, const char* label);

// The text a form shows for a layer: the caption, two blanks and the layer's display name.
QString FormCaption(const char* caption, const Gen& layer);

class CAttrFormBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kUserId = 1121;
  static constexpr int kFirstField = 1122;  // attribute field i is kFirstField + i
  static constexpr int kRegistrationCalendar = 1072;
  static constexpr int kUpdateCalendar = 1073;
  static constexpr int kImageBrowse = 1074;
  static constexpr int kLinkBrowse = 1075;

  // True after OK when anything differs from the records; false after Cancel.
  bool IsModified() const { return modified_; }
  // The id read from the user id text on OK.
  std::int32_t Id() const { return id_; }

 public slots:
  // Reads the form; an empty user id or a text that cannot be stored shows a message and
  // keeps the form open.
  void accept() override;
  void reject() override;

 protected:
  CAttrFormBase(int templateId, const Gen& layer, GENATR& attributes, std::int32_t id,
                QWidget* parent);
  // The grid the subclass puts its style controls into, between the keyword and the content.
  QGridLayout* StyleGrid() const { return styleGrid_; }
  // The nine texts into the fields, OK disabled on a read-only layer; the subclass calls
  // it last in its constructor.
  void LoadTexts();
  // The subclass reads its styles; true when they differ from the object record.
  virtual bool ReadStyles() = 0;
  // The nine texts after OK into the attribute record.
  void ApplyTexts();
  void keyPressEvent(QKeyEvent* event) override;

  const Gen& layer_;
  GENATR& attributes_;
  QLineEdit* userId_ = nullptr;
  std::int32_t recordId_ = 0;

 private:
  std::string FieldText(int field) const;
  void SetFieldText(int field, const std::string& text);
  void OnCalendar(int field);
  void OnBrowse(int field, bool image);

  std::array<QLineEdit*, kAttrFieldCount> lines_{};  // [kAttrContent] stays nullptr
  QPlainTextEdit* content_ = nullptr;
  QGridLayout* styleGrid_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::array<std::string, kAttrFieldCount> texts_;
  std::int32_t id_ = 0;
  bool modified_ = false;
};
