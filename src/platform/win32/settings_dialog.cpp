/*
 * Shows a modal dialog filled from the caller's SettingsDialog and, on OK, hands the values read
 * back to the caller's keep. RunSettingsDialog passes the struct's address as the creation
 * parameter, DialogProcedure stores it at WM_INITDIALOG, and Fill and Accept work from it.
 * Controls are found by row number, so the fields have to follow the template's order.
 */
#include "platform/win32/settings_dialog.h"

#include "platform/win32/settings_dialog_ids.h"
#include "platform/win32/wide_text.h"

namespace vgademo {
namespace {

// Field ids start at 120, between the labels at 110 and the notice at 130, so rows 0 to 9 fit: row
// 3 has label 113 and field 123.
int FieldId(std::size_t row) { return VGADEMO_SETTINGS_FIELD + static_cast<int>(row); }

std::string TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  // The count returned leaves out the terminating null that the extra element above made room for.
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrowed(text);
}

void Fill(HWND box, const SettingsDialog& dialog) {
  for (std::size_t row = 0; row < dialog.fields.size(); ++row) {
    const DialogField& field = dialog.fields[row];
    SetDlgItemTextW(box, VGADEMO_SETTINGS_LABEL + static_cast<int>(row), Widened(field.label + ":").c_str());
    const HWND control = GetDlgItem(box, FieldId(row));
    if (field.choices.empty()) {
      SetWindowTextW(control, Widened(field.value).c_str());
      continue;
    }
    // Accept takes the selection as an index into choices, so the list has to keep this order.
    for (std::size_t i = 0; i < field.choices.size(); ++i) {
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widened(field.choices[i].shown).c_str()));
      if (field.choices[i].value == field.value) SendMessageW(control, CB_SETCURSEL, i, 0);
    }
  }
  SetDlgItemTextW(box, VGADEMO_SETTINGS_NOTICE, Widened(dialog.notice).c_str());
}

// OK: every value checked, the first refused one shown with its reason and
// given the focus; else the values kept and the dialog closed.
void Accept(HWND box, const SettingsDialog& dialog) {
  std::vector<std::string> values;
  for (std::size_t row = 0; row < dialog.fields.size(); ++row) {
    const DialogField& field = dialog.fields[row];
    const HWND control = GetDlgItem(box, FieldId(row));
    std::string value;
    if (field.choices.empty()) {
      value = TextOf(control);
    } else {
      // With nothing selected this is CB_ERR, which is negative: value stays empty and check
      // decides on it.
      const LRESULT chosen = SendMessageW(control, CB_GETCURSEL, 0, 0);
      if (chosen >= 0 && static_cast<std::size_t>(chosen) < field.choices.size()) {
        value = field.choices[static_cast<std::size_t>(chosen)].value;
      }
    }
    if (const auto refusal = dialog.check(row, value)) {
      SetDlgItemTextW(box, VGADEMO_SETTINGS_NOTICE, Widened(*refusal).c_str());
      SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
      return;
    }
    values.push_back(std::move(value));
  }
  std::string error;
  if (!dialog.keep(values, error)) {
    MessageBoxW(box, Widened("The settings could not be saved: " + error).c_str(), L"vgademo",
                MB_OK | MB_ICONERROR);
    // The dialog stays open with its entries, so the user can try again or cancel.
    return;
  }
  EndDialog(box, IDOK);
}

INT_PTR CALLBACK DialogProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(box, DWLP_USER, lParam);
    Fill(box, *reinterpret_cast<const SettingsDialog*>(lParam));
    return TRUE;  // the focus on the first field, its text selected
  }
  // Still null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT.
  const auto* dialog = reinterpret_cast<const SettingsDialog*>(GetWindowLongPtrW(box, DWLP_USER));
  if (message != WM_COMMAND || dialog == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: Accept(box, *dialog); return TRUE;
    case IDCANCEL: EndDialog(box, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool RunSettingsDialog(HWND owner, const SettingsDialog& dialog) {
  const INT_PTR result =
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VGADEMO_SETTINGS_DIALOG), owner, DialogProcedure,
                      reinterpret_cast<LPARAM>(&dialog));
  // A dialog that could not be created gives 0 or -1, which counts as not kept.
  return result == IDOK;
}

}  // namespace vgademo
