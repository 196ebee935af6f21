// The settings dialog's controls, shared by its template (settings_dialog.rc)
// and its code. Row N of the dialog: label kLabelId + N, field kFieldId + N.
#pragma once
#define VGADEMO_SETTINGS_DIALOG 100
#define VGADEMO_SETTINGS_LABEL 110
#define VGADEMO_SETTINGS_FIELD 120
#define VGADEMO_SETTINGS_NOTICE 130
