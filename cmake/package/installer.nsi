; The Windows installer: dorv.clap into Common Files\CLAP, the dorv.vst3
; bundle into Common Files\VST3, the read-me and licence beside the
; uninstaller, which Apps & features lists. installer.cmake runs makensis on
; this with the zip's files unpacked:
;   -DVERSION=1.2.3 -DSOURCE=<unpacked zip folder> -DOUTFILE=<setup.exe> -DSIZE_KB=<n>
; Everything is 64-bit: the installer itself, its folders and its registry view.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include Sections.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorv"

Name "Dorv ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Dorv"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tolvo"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Dorv"
VIAddVersionKey "CompanyName" "Tolvo"
VIAddVersionKey "FileDescription" "Dorv ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Tolvo"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP|MB_OK "Dorv needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "-Dorv"
    SetOutPath "$INSTDIR"
    File "${SOURCE}\README.txt"
    File "${SOURCE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Dorv"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tolvo"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "CLAP plug-in" clap
    SetOutPath "$COMMONFILES64\CLAP"
    File "${SOURCE}\dorv.clap"
SectionEnd

Section "VST3 plug-in" vst3
    ; A bundle of an older version may hold files this one has not.
    RMDir /r "$COMMONFILES64\VST3\dorv.vst3"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${SOURCE}\dorv.vst3"
SectionEnd

; Removes what the installer made and nothing else: user presets and
; favourites in %APPDATA% stay, and so do the CLAP and VST3 folders when
; other plug-ins live there.
Section "Uninstall"
    Delete "$COMMONFILES64\CLAP\dorv.clap"
    RMDir "$COMMONFILES64\CLAP"
    RMDir /r "$COMMONFILES64\VST3\dorv.vst3"
    RMDir "$COMMONFILES64\VST3"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
