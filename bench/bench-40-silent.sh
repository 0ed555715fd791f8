#!/usr/bin/env bash
# The whole silent installation of the sample product into a fresh folder, side by side with the
# floor (floor_install.exe: inflate once, one CreateFileA/WriteFile/SetFileTime per file) and
# with a peer: NSIS 3 installers of the same files, built here from the same product folder with
# makensis (zlib non-solid, compression forced; and LZMA solid, for the record), run with /S.
# First the portable line: every installer writes to the removable test drive R: (so the setup
# runs in portable mode: all files below the destination, nothing registered), backed by a tmpfs
# for the run when we may mount one. Then the two ordinary lines, what users and administrators
# run: a fresh folder on C:, the shared files in the machine's shared data folder, shortcuts, the
# registry, the association command and the small files; once as a first installation (the
# shared data folder removed before each run) and once as a reinstall (the last run's state
# kept). Their peer is an NSIS installer built here that does the same integration; their floor
# writes every file where the ordinary installation puts it (a disk can charge for new files in
# the shared data folder twice what it charges in a new folder beside the destination). For the
# record: the floor into one folder, and the floor followed by the one thing no ordinary
# installation may leave out, the association command started and waited for. Each run is
# verified file by file, content and date, the ordinary ones also for their integration.
set -euo pipefail
W=${SARVELLO_WIN_BUILD:?}
export WINEPREFIX=${WINEPREFIX:-$W/wine-prefix} WINEDEBUG=-all
winpath() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }
payload=$W/payload/payload.z
product=$W/sample/product
for f in "$W/setup.exe" "$W/bin/floor_install.exe" "$W/bin/silent_bench.exe" "$payload"; do
  [ -f "$f" ] || { echo "missing $f (build first)"; exit 1; }
done
command -v makensis >/dev/null || { echo "makensis not found (Debian package nsis)"; exit 1; }

# The peer installs the product folder as it stands; its files carry the payload's date, as the
# setup's and the floor's do, so that one check serves all three.
work=$W/bench-silent
rm -rf "$work"; mkdir -p "$work"
cp -r "$product" "$work/product"
date=$(sed -n 's/^SARVELLO_PAYLOAD_DATE:[A-Z]*=//p' "$W/CMakeCache.txt")
date=${date:-2026-05-04 10:00:00}
find "$work/product" -type f -exec touch -d "$date" {} +
peer() { # name compressor-line
  cat > "$work/$1.nsi" <<NSI
Unicode false
Name "Sarvello peer"
OutFile "$1.exe"
$2
SetCompress force
RequestExecutionLevel user
InstallDir "\$TEMP\\sarvello-peer"
Section
  SetOutPath "\$INSTDIR"
  File /r "product\\*.*"
SectionEnd
NSI
  (cd "$work" && makensis -V1 "$1.nsi")
}
peer peer-zlib "SetCompressor zlib"
peer peer-lzma "SetCompressor /SOLID lzma"

# The ordinary installation's work, as the setup does it with the bench's switches (every
# component, shortcuts for all users, COD associated, no launch): the program's files into the
# destination, the shared files and the spell checker into the shared data folder, "Sarvello.ini"
# and "install_stamp" there, the association command, the two all-users shortcuts (the current
# user's deleted), "Update.log" read and written anew with the shared files' lines, the five
# choices and the eight uninstall values, "Install.log". $1: the peer's name; $2: ExecWait to
# wait for the association command as the setup does, Exec not to wait.
integrated_peer() {
  local name=$1 exec=$2 shared='$APPDATA\Sarvello' line f rel
  {
    cat <<NSI
Unicode false
Name "Sarvello peer"
OutFile "$name.exe"
SetCompressor zlib
SetCompress force
RequestExecutionLevel admin
InstallDir "\$PROGRAMFILES\Sarvello"
Section
  SetShellVarContext all
  SetOutPath "$shared\Hidden"
  FileOpen \$0 "$shared\Sarvello.ini" w
  FileWrite \$0 "[\Software\Sarvello Word Processor\Sounds\General Settings]\$\r\$\nSoundScheme=Basic.wmq"
  FileClose \$0
  FileOpen \$0 "$shared\Hidden\install_stamp" w
  FileWriteByte \$0 0
  FileWriteByte \$0 0
  FileWriteByte \$0 0
  FileWriteByte \$0 0
  FileWriteByte \$0 0
  FileWriteByte \$0 225
  FileWriteByte \$0 228
  FileWriteByte \$0 64
  FileClose \$0
  SetOutPath "\$INSTDIR"
  File "product\mrv.exe"
  File "product\License.txt"
  File "product\Hyphenation.dat"
  SetOutPath "$shared\Public\Spellcheck"
  File "product\English (American).dvk"
  File "product\English (British).dvk"
  File "product\english.zlx"
  File "product\us.zlx"
  File "product\uk.zlx"
  File "product\userdicen.tlx"
  File "product\English (American).cache"
  File "/oname=English (British).cache" "product\English (American).cache"
  SetOutPath "$shared\Public"
  File /r "product\Templates"
  File /r "product\Clip Library"
  File "product\Basic.wmq"
  SetOutPath "\$INSTDIR"
  $exec '"\$INSTDIR\mrv.exe" -assoc mevo_cod'
  SetShellVarContext current
  Delete "\$SMPROGRAMS\Sarvello Word Processor.lnk"
  Delete "\$DESKTOP\Sarvello Word Processor.lnk"
  SetShellVarContext all
  CreateShortCut "\$SMPROGRAMS\Sarvello Word Processor.lnk" "\$INSTDIR\mrv.exe" "" "" 0 SW_SHOWNORMAL "" "Compact, fast-loading, but still powerful and efficient word processor."
  CreateShortCut "\$DESKTOP\Sarvello Word Processor.lnk" "\$INSTDIR\mrv.exe" "" "" 0 SW_SHOWNORMAL "" "Compact, fast-loading, but still powerful and efficient word processor."
  ClearErrors
  FileOpen \$0 "$shared\Update.log" r
  IfErrors update_log_new
update_log_read:
  FileRead \$0 \$1
  IfErrors update_log_close
  Goto update_log_read
update_log_close:
  FileClose \$0
update_log_new:
  FileOpen \$0 "$shared\Update.log" w
  FileWrite \$0 "*0000000000E1E440\$\r\$\n"
NSI
    (cd "$work/product" && find . -type f | sed 's|^\./||' | LC_ALL=C sort -f) | while IFS= read -r f; do
      rel=${f//\//\\}
      case $f in
        Templates/*|"Clip Library"/*) line="$shared\\Public\\$rel"'$\t!' ;;
        Basic.wmq) line="$shared\\Public\\$rel" ;;
        *) continue ;;
      esac
      printf '  FileWrite $0 "%s$\\r$\\n"\n' "$line"
    done
    cat <<NSI
  FileClose \$0
  WriteRegStr HKCU "Software\Sarvello Word Processor\Install" "MAINDIR" "\$INSTDIR"
  WriteRegDWORD HKCU "Software\Sarvello Word Processor\Install" "COMPS (1.6.6.2)" 63
  WriteRegDWORD HKCU "Software\Sarvello Word Processor\Install" "INSTALLTOALL" 1
  WriteRegStr HKCU "Software\Sarvello Word Processor\Install" "EXTENSIONS" "B"
  WriteRegDWORD HKCU "Software\Sarvello Word Processor\Install" "LAUNCH" 0
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "DisplayName" "Sarvello Word Processor"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "UninstallString" '"\$INSTDIR\mrv.exe" -ui'
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "DisplayVersion" "2.0.5.0"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "DisplayIcon" "\$INSTDIR\mrv.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "InstallLocation" "\$INSTDIR"
  WriteRegDWORD HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "EstimatedSize" 6000
  WriteRegDWORD HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "NoModify" 1
  WriteRegDWORD HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sarvello Word Processor" "NoRepair" 1
  FileOpen \$0 "\$INSTDIR\Install.log" w
  FileWrite \$0 "Made Dir: $shared\Hidden\\$\r\$\n"
  FileWrite \$0 "Made Dir: \$INSTDIR\\$\r\$\n"
  FileWrite \$0 "File Copy: \$INSTDIR\mrv.exe\$\r\$\n"
  FileWrite \$0 "File Copy: \$INSTDIR\License.txt\$\r\$\n"
  FileWrite \$0 "File Copy: \$INSTDIR\Hyphenation.dat\$\r\$\n"
  FileWrite \$0 "File Copy: $shared\Public\Basic.wmq\$\r\$\n"
  FileWrite \$0 "File Copy: \$SMPROGRAMS\Sarvello Word Processor.lnk\$\r\$\n"
  FileWrite \$0 "File Copy: \$DESKTOP\Sarvello Word Processor.lnk\$\r\$\n"
  FileClose \$0
SectionEnd
NSI
  } > "$work/$name.nsi"
  (cd "$work" && makensis -V1 "$name.nsi")
}
integrated_peer peer-integrated ExecWait
integrated_peer peer-integrated-nowait Exec

drive=$W/wine-drives/r
mounted=
if mount -t tmpfs -o size=64m tmpfs "$drive" 2>/dev/null; then
  mounted=1
  echo REMOVABLE > "$drive/.windows-label"
  trap 'umount "$drive" 2>/dev/null || true' EXIT
  echo "(writing to a tmpfs drive)"
else
  echo "(writing to the disk: no tmpfs could be mounted; expect write-back noise)"
fi

rc=0
${SARVELLO_PIN:-} wine "$W/bin/silent_bench.exe" "$(winpath "$payload")" 'R:\sarvello-bench-silent' \
  "${SILENT_BENCH_ROUNDS:-15}" \
  "setup:setup:$(winpath "$W/setup.exe") /S /D={dir}" \
  "floor:flat:$(winpath "$W/bin/floor_install.exe") $(winpath "$payload") {dir}" \
  "peer-zlib:flat:$(winpath "$work/peer-zlib.exe") /S /D={dir}" \
  "peer-lzma:flat:$(winpath "$work/peer-lzma.exe") /S /D={dir}" || rc=$?
echo "(targets: setup/peer-zlib <= 0.85x, setup/floor <= 1.2x)"
# The ordinary lines. The setup's switches fix what it would otherwise take from the choices the
# last run saved.
ordinary=(
  "setup:ordinary:$(winpath "$W/setup.exe") /S /COMPONENTS=1,2,3,4,5 /ALLUSERS /ASSOC=B /D={dir}"
  "peer-integrated:ordinary:$(winpath "$work/peer-integrated.exe") /S /D={dir}"
  "peer-integrated-nowait:ordinary:$(winpath "$work/peer-integrated-nowait.exe") /S /D={dir}"
  "floor:ordinary-files:$(winpath "$W/bin/floor_install.exe") \"$(winpath "$payload")\" \"{dir}\" \"{shared}\""
  "floor-and-command:ordinary-command:$(winpath "$W/bin/floor_install.exe") \"$(winpath "$payload")\" \"{dir}\" \"{shared}\" -assoc mevo_cod"
  "floor-one-folder:flat:$(winpath "$W/bin/floor_install.exe") \"$(winpath "$payload")\" \"{dir}\"")
# SARVELLO_BENCH_BASELINE=path/to/an/earlier/setup.exe runs that setup beside this one, for a
# before and after measured in the same rounds.
if [ -n "${SARVELLO_BENCH_BASELINE:-}" ]; then
  ordinary+=("baseline:ordinary:$(winpath "$SARVELLO_BENCH_BASELINE") /S /COMPONENTS=1,2,3,4,5 /ALLUSERS /ASSOC=B /D={dir}")
fi
echo "ordinary installation, first install (the shared data folder removed before each run):"
${SARVELLO_PIN:-} wine "$W/bin/silent_bench.exe" "$(winpath "$payload")" 'C:\sarvello-bench-ordinary' \
  "${SILENT_BENCH_ROUNDS:-15}" --first "${ordinary[@]}" || rc=$?
echo "(targets: setup/peer-integrated <= 1.0x, stretch 0.75x; setup/floor <= 1.3x)"
echo "ordinary installation, reinstall (the last run's state kept, the destination folder removed):"
${SARVELLO_PIN:-} wine "$W/bin/silent_bench.exe" "$(winpath "$payload")" 'C:\sarvello-bench-ordinary' \
  "${SILENT_BENCH_ROUNDS:-15}" "${ordinary[@]}" || rc=$?
echo "(targets: setup/peer-integrated <= 1.0x, stretch 0.75x; setup/floor <= 1.3x)"
printf 'sizes: setup.exe %s bytes, peer-zlib.exe %s bytes, peer-lzma.exe %s bytes\n' \
  "$(stat -c %s "$W/setup.exe")" "$(stat -c %s "$work/peer-zlib.exe")" \
  "$(stat -c %s "$work/peer-lzma.exe")"
exit $rc
