; The Windows installer: the program under Program Files with a Start-menu
; entry, the screensaver in System32 where the desktop lists screensavers,
; and an uninstaller registered with Windows that takes all of it away.
; makensis is given VERSION, BUILD_DIR (vgademo.exe and vgademo.scr),
; SOURCE_DIR, ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vgademo"

Name "vgademo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\vgademo"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "vgademo"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "vgademo ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A 64-bit installer sees System32 and the registry as 64-bit programs do:
; no file-system redirection to SysWOW64, the 64-bit registry view. Both are
; said outright, so that nothing depends on how the stub was started.
Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}/vgademo.exe"
  File "/oname=README.md" "${SOURCE_DIR}/README.md"
  File "/oname=LICENSE.txt" "${SOURCE_DIR}/LICENSE"
  SetOutPath "$SYSDIR"
  File "${BUILD_DIR}/vgademo.scr"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\vgademo.lnk" "$INSTDIR\vgademo.exe" "" "$INSTDIR\vgademo.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "vgademo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vgademo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$SYSDIR\vgademo.scr"
  Delete "$SMPROGRAMS\vgademo.lnk"
  Delete "$INSTDIR\vgademo.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
