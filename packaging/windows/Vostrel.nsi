; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: the folder that cmake --install makes (the same
; files as the zip) installed for the current user, without elevation, into
; %LOCALAPPDATA%\Programs\Vostrel, where the settings file beside the
; program stays writable. A Start menu shortcut and the user's entry in the
; list of installed programs; the uninstaller takes both away with the
; program and leaves the settings file and the stored password. Made by
; cmake/WindowsInstaller.cmake:
;
;   makensis -DVERSION=1.0.0.0 -DBITS=win64 -DFILES=files.nsh -DLICENSE=LICENSE.txt
;            -DOUTFILE=Vostrel-1.0.0.0-win64-setup.exe Vostrel.nsi
;
; files.nsh defines the macros InstallFiles and RemoveFiles, one line for
; each file of the installed folder.
Unicode true
; The x86 stub for both bitnesses: the 64-bit installer has to start on a
; 32-bit Windows to say that it is the wrong one.
Target x86-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vostrel"
!define PUBLISHER "The Vostrel developers"
!define SETTINGS_FILE "Vostrel.INI"

Name "Vostrel"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vostrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Vostrel ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Vostrel"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Vostrel ${VERSION} (${BITS}): instalator"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "GPL-3.0-or-later"

!include "${FILES}"

; The GPL is shown for reading: it asks nothing of whoever only runs the program.
!define MUI_LICENSEPAGE_TEXT_TOP "Vostrel jest wolnym oprogramowaniem na licencji GNU GPL w wersji 3 lub późniejszej."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Licencje bibliotek dołączonych do programu są w folderze licenses obok Vostrel.exe."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vostrel.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

; The uninstall key is one and the same for both bitnesses: seen through
; the 64-bit registry view on a 64-bit Windows, as the list of installed
; programs reads it.
Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    !if "${BITS}" == "win64"
        ${IfNot} ${RunningX64}
            MessageBox MB_OK|MB_ICONSTOP "Ten instalator jest dla 64-bitowego systemu Windows.$\r$\nTen Windows jest 32-bitowy.$\r$\n$\r$\nUżyj instalatora Vostrel-${VERSION}-win32-setup.exe." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    !endif
FunctionEnd

Section "Vostrel"
    ; Installing over an earlier copy replaces the program's files; the
    ; settings file is none of them and stays as it is.
    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\uninstall.exe"

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Vostrel.lnk" "$INSTDIR\Vostrel.exe" "" "$INSTDIR\Vostrel.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vostrel"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vostrel.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !insertmacro RemoveFiles
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Vostrel.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The folder goes only when nothing is left in it: the settings file
    ; stays, and so does the password, which the Credential Manager keeps.
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\${SETTINGS_FILE}"
        DetailPrint "Zachowano plik ustawień $INSTDIR\${SETTINGS_FILE}"
        MessageBox MB_OK|MB_ICONINFORMATION "Vostrel został usunięty. Plik ustawień $INSTDIR\${SETTINGS_FILE} pozostał na miejscu, a zapamiętane hasło zostaje w Menedżerze poświadczeń Windows; usuń je sam, jeśli nie będą już potrzebne." /SD IDOK
    ${EndIf}
SectionEnd
