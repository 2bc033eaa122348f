# Sourced by the run-tree scripts: writes a key folder of a settings root in the store's own
# format. Needs $root (the run tree, whose settings root is $root/config).
write_setting_key() {  # KEY-FOLDER LINE...
  local dir=$root/config/deskora/$1
  shift
  mkdir -p "$dir"
  { echo "[deskora settings 1]"; printf '%s\n' "$@"; } > "$dir/.values.tmp"
  mv "$dir/.values.tmp" "$dir/.values"
}
