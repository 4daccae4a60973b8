; The Windows installer, zapnik-VERSION-windows-x64-setup.exe, made with NSIS (makensis) by
; scripts/windows package from the same install as the zip: for the user alone, with no
; administrator rights, into %LOCALAPPDATA%\Programs\Zapnik; the Start menu's shortcuts; an
; entry in Installed apps; and an uninstaller that takes away what was put there. With the
; screensaver (a component, or /SCREENSAVER on the command line), zapnik.scr becomes the
; user's screen saver, so that Windows' Screen Saver Settings lists and previews it: the
; dialog lists the .scr files of System32 and of the folder of the one chosen, so a
; screensaver of the user's own needs no administrator rights that way. /S installs and
; uninstalls silently (then the settings are kept).
; CMake fills in the version, the publisher and the icon (desktop/windows.cmake); makensis
; is given STAGE, the folder of the install, and OUTFILE.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
; One block compressed as a whole: the same bytes from the same files.
SetCompressor /SOLID /FINAL lzma

!define PRODUCT "Zapnik"
!define VERSION "@PROJECT_VERSION@"
!define PUBLISHER "The Zapnik developers"
!define WEB_URL "@ZAPNIK_WEB_URL@"
!define ENTRIES_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${ENTRIES_KEY}\Zapnik"
!define DESKTOP_KEY "Control Panel\Desktop"
!define MENU_FOLDER "$SMPROGRAMS\Zapnik"
!define SETTINGS_FOLDER "$APPDATA\zapnik"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinVer.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Zapnik"
; An install made before is updated where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "@ZAPNIK_WINDOWS_VERSION@"
VIFileVersion "@ZAPNIK_WINDOWS_VERSION@"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT licence; the text screen's font GPL-2"

!define MUI_ICON "@ZAPNIK_WINDOWS_ICON@"
!define MUI_UNICON "@ZAPNIK_WINDOWS_ICON@"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION} for you alone: no administrator's rights are needed.$\r$\n$\r$\nBugs drift over a night scene towards an electric bug zapper; now and then one is fried, with three chirps from the PC speaker. Press any key to start, any key to stop, and read how many you fried.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\zapnik.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Play ${PRODUCT} now"
; The finish page's second box opens Windows' Screen Saver Settings, when the screensaver
; was installed.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open Windows' Screen Saver Settings"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION open_screen_saver_settings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW finish_page_shown

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Zapnik" game
  SectionIn RO
  ; The key of Installed apps' entries, when the install makes it (a new user's registry may
  ; have none), goes with the uninstall too if nothing else is in it.
  ClearErrors
  EnumRegKey $0 HKCU "${ENTRIES_KEY}" 0
  ${If} ${Errors}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeEntriesKey" 1
  ${EndIf}
  ; So does the folder above (%LOCALAPPDATA%\Programs is made by the first program there).
  ${GetParent} "$INSTDIR" $0
  ${IfNot} ${FileExists} "$0\*.*"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" $0
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${STAGE}\zapnik.exe"
  File "${STAGE}\zapnik.com"
  File "${STAGE}\zapnik-image.exe"
  File "${STAGE}\znk.001"
  File "${STAGE}\znk.002"
  File "${STAGE}\znk.003"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\COPYRIGHT.txt"
  File "${STAGE}\GPL-2.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Zapnik.lnk" "$INSTDIR\zapnik.exe" "" "$INSTDIR\zapnik.exe" 0 SW_SHOWNORMAL "" \
      "Bugs, a zapper and the PC speaker"
  CreateShortcut "${MENU_FOLDER}\Zapnik README.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zapnik.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  !if "${WEB_URL}" != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_URL}"
  !endif
SectionEnd

; The screen saver Windows starts is HKCU\Control Panel\Desktop's SCRNSAVE.EXE, written as
; Windows' own dialog writes it (the short form of the path, which has no blanks). The one
; chosen before is kept in the uninstall entry, for the uninstaller to give back.
Section /o "Screensaver" screensaver
  SetOutPath "$INSTDIR"
  File "${STAGE}\zapnik.scr"
  GetFullPathName /SHORT $1 "$INSTDIR\zapnik.scr"
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
  ${ElseIf} $0 != $1
  ${AndIf} $0 != "$INSTDIR\zapnik.scr"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
SectionEnd

; The size Installed apps shows, of what is in the folder now.
Section "-size"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${game} "The game, its console launcher (zapnik.com), its picture tool (zapnik-image.exe), its pictures and README, and Start menu shortcuts."
  !insertmacro MUI_DESCRIPTION_TEXT ${screensaver} "Makes Zapnik your screen saver: Windows' Screen Saver Settings then list it, with a preview and its own settings."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 10 or later." /SD IDOK
    Abort
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SCREENSAVER" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${screensaver}
  ${EndIf}
FunctionEnd

Function finish_page_shown
  ${IfNot} ${SectionIsSelected} ${screensaver}
    ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
    SendMessage $mui.FinishPage.ShowReadme ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${EndIf}
FunctionEnd

Function open_screen_saver_settings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; ---- The uninstaller ----

; A program still running from the folder cannot be removed: the user is asked to end it.
!macro un.wait_until_ended file
  ${Do}
    ClearErrors
    ${IfNot} ${FileExists} "$INSTDIR\${file}"
      ${Break}
    ${EndIf}
    FileOpen $0 "$INSTDIR\${file}" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${file} is still running. End it, then choose Retry." /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

Section "Uninstall"
  !insertmacro un.wait_until_ended "zapnik.exe"
  !insertmacro un.wait_until_ended "zapnik.scr"

  ; The screen saver chosen before, if Zapnik's is still the one.
  GetFullPathName /SHORT $1 "$INSTDIR\zapnik.scr"
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $1
  ${OrIf} $0 == "$INSTDIR\zapnik.scr"
    ClearErrors
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $2
    ${EndIf}
  ${EndIf}

  Delete "${MENU_FOLDER}\Zapnik.lnk"
  Delete "${MENU_FOLDER}\Zapnik README.lnk"
  RMDir "${MENU_FOLDER}"

  ; Only the files it installed: the folder goes when nothing else is left in it.
  Delete "$INSTDIR\zapnik.exe"
  Delete "$INSTDIR\zapnik.com"
  Delete "$INSTDIR\zapnik.scr"
  Delete "$INSTDIR\zapnik-image.exe"
  Delete "$INSTDIR\znk.001"
  Delete "$INSTDIR\znk.002"
  Delete "$INSTDIR\znk.003"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\GPL-2.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "MadeFolder"
  ${If} $0 != ""
    RMDir $0
  ${EndIf}

  ; The entry, and the key of all entries if the install made it and nothing else is in it.
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeEntriesKey"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $0 == 1
    DeleteRegKey /ifempty HKCU "${ENTRIES_KEY}"
  ${EndIf}

  ; The settings (zapnik --save-config, the screensaver's settings box) only when the user
  ; says so; never in a silent uninstall.
  ${If} ${FileExists} "${SETTINGS_FOLDER}\zapnik.conf"
  ${OrIf} ${FileExists} "${SETTINGS_FOLDER}\screensaver.conf"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Remove your Zapnik settings too (${SETTINGS_FOLDER})?" /SD IDNO IDNO settings_kept
    Delete "${SETTINGS_FOLDER}\zapnik.conf"
    Delete "${SETTINGS_FOLDER}\screensaver.conf"
    RMDir "${SETTINGS_FOLDER}"
  settings_kept:
  ${EndIf}
SectionEnd
