# Completion of hanoi's command line in bash: the options as hanoi --help
# lists them, the outputs that --device takes as hanoi --list-devices lists
# them, file names for --render, and for --format the formats that a render
# is written in, as hanoi names their extensions.
#
# Installed as bash-completion/completions/hanoi, where bash-completion loads
# it the first time hanoi is completed; or sourced by hand.
#
# What the program prints is only ever compared and quoted, never evaluated:
# an output's name may hold any bytes.

# The program of the command line, into _hanoi_command: the one typed,
# where that is a path to it, or else hanoi from the PATH.
_hanoi_program() {
  _hanoi_command=$1
  [[ $_hanoi_command == */* && -x $_hanoi_command ]] || _hanoi_command=hanoi
}

# Runs the program of the command line `$1` with `$2`...; what the libraries
# say on standard error stays off the command line.
_hanoi_run() {
  _hanoi_program "$1"
  shift
  command "$_hanoi_command" "$@" 2>/dev/null
}

# The long options that hanoi --help lists.
_hanoi_options() {
  local line word
  local -a words
  local -A listed=()
  while IFS= read -r line; do
    [[ $line == '  -'* ]] || continue
    read -ra words <<<"$line"
    for word in "${words[@]}"; do
      word=${word%,}
      word=${word%%=*}
      [[ $word == --[a-z]* && -z ${listed[$word]} ]] || continue
      listed[$word]=yes
      printf '%s\n' "$word"
    done
  done < <(_hanoi_run "$1" --help)
}

# The outputs that --device takes, one per line.
_hanoi_devices() {
  _hanoi_run "$1" --list-devices
}

# The names of the formats a render is written in: the extensions that hanoi
# names where a file's extension names none (a name that is never made).
_hanoi_formats() {
  local line extension
  _hanoi_program "$1"
  line=$(command "$_hanoi_command" --render /dev/null/hanoi.- 0 2>&1 >/dev/null)
  line=${line##*the extensions it can write: }
  [[ $line == .* ]] || return 0
  local -a extensions
  IFS=', ' read -ra extensions <<<"$line"
  for extension in "${extensions[@]}"; do
    [[ -n $extension ]] && printf '%s\n' "${extension#.}"
  done
}

# The word being completed as the shell will read it, into _hanoi_text, and
# the quote it was opened with, into _hanoi_quote: for a word opened with '
# or ", and for one whose characters are escaped by backslashes.
_hanoi_read_word() {
  local word=$1 index character escaped=
  _hanoi_text=
  _hanoi_quote=
  case $word in
    \'* | \"*) _hanoi_quote=${word:0:1} word=${word:1} ;;
  esac
  for ((index = 0; index < ${#word}; index++)); do
    character=${word:index:1}
    if [[ -z $escaped && $character == '\' && $_hanoi_quote != "'" ]]; then
      escaped=yes
      [[ $_hanoi_quote == '"' && ${word:index+1:1} != [\$\`\"\\] ]] && _hanoi_text+='\'
      continue
    fi
    escaped=
    _hanoi_text+=$character
  done
}

# Adds to COMPREPLY each line of standard input that begins as the word being
# completed does, quoted as that word is quoted, so that the shell reads it
# back whole and as it is: a name with spaces as one word, and nothing in it
# expanded.
_hanoi_reply_lines() {
  local line reply
  _hanoi_read_word "$1"
  while IFS= read -r line; do
    [[ $line == "$_hanoi_text"* ]] || continue
    case $_hanoi_quote in
      \') reply=${line//\'/\'\\\'\'} ;;
      \") reply=${line//\\/\\\\} reply=${reply//\"/\\\"} reply=${reply//\$/\\\$} reply=${reply//\`/\\\`} ;;
      *) printf -v reply '%q' "$line" ;;
    esac
    COMPREPLY+=("$reply")
  done
}

_hanoi() {
  local word=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]}
  # bash breaks "--device=NAME" into "--device", "=" and "NAME".
  if [[ $word == = ]]; then
    word=
  elif [[ $option == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $word == -* ]]; then
    option=
  fi
  COMPREPLY=()
  case $option in
    -d | --device) _hanoi_reply_lines "$word" < <(_hanoi_devices "$1") ;;
    --render)
      # As bash completes a file's name, quoting it and marking a folder.
      compopt -o filenames 2>/dev/null
      local file
      while IFS= read -r file; do
        COMPREPLY+=("$file")
      done < <(compgen -f -- "$word")
      ;;
    --format) _hanoi_reply_lines "$word" < <(_hanoi_formats "$1") ;;
    *)
      if [[ $word == -* ]]; then
        _hanoi_reply_lines "$word" < <(_hanoi_options "$1")
      fi
      ;;
  esac
}

complete -F _hanoi hanoi
