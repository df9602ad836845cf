# Helpers of the scripts that build libraries from Debian's own source packages
# (scripts/mingw-deps, scripts/native-curl); sourced, never run. The sourcing
# script defines log() first, and $work and $stage before it fetches or builds.

# apt-get source needs deb-src entries for the suites the system installs from:
# each deb stanza of the system's lists again as deb-src, once.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/halvicor-deb-src.sources
  if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -e $file ]] || continue
      # Stanzas are separated by blank lines; only those of type deb are copied.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
    done
    if [[ -f /etc/apt/sources.list ]]; then
      # One-line entries become a stanza each.
      awk '$1 == "deb" { i = 2
             if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
             for (j = i + 2; j <= NF; j++) printf " %s", $j
             printf "\n\n" }' /etc/apt/sources.list
    fi
  } >"$list.new"
  mv "$list.new" "$list"
  log "added $list"
  apt-get update -qq >&2
}

# A field of an installed package. dpkg-query also answers, with empty fields,
# for a package it merely knows of (one removed, say): that is a failure too.
installed_field() {
  local answer
  answer=$(dpkg-query -W -f="\${db:Status-Status} \${$2}" "$1" 2>/dev/null) || answer=
  if [[ $answer != "installed "?* ]]; then
    log "$1 is not installed (scripts/install-deps installs it)"
    return 1
  fi
  echo "${answer#installed }"
}

# Each library's source package (the one behind the Linux build's -dev package)
# and its versions in the archive's lists, newest first. The lists are local, so
# a warm cache needs no network; after an apt-get update that brings a new
# version (a security fix), the libraries are built again.
source_of() {
  local name
  name=$(installed_field "$1" source:Package) || exit 1
  local versions
  versions=$(apt-cache showsrc --only-source "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -u |
    while read -r v; do echo "$v"; done)
  [[ -n $versions ]] || { log "no source package $name in the archive's lists"; exit 1; }
  # dpkg's order, newest first.
  local sorted=() v i
  while read -r v; do
    for ((i = 0; i < ${#sorted[@]}; i++)); do
      if dpkg --compare-versions "$v" gt "${sorted[i]}"; then break; fi
    done
    sorted=("${sorted[@]:0:i}" "$v" "${sorted[@]:i}")
  done <<<"$versions"
  echo "$name ${sorted[*]}"
}

# Fetches and unpacks the newest version of a source package that the archive
# serves (a mirror may list a version it does not carry yet) and prints its folder.
fetch() {
  local name=$1 version
  shift
  for version in "$@"; do
    if (cd "$work" && apt-get source -qq --only-source "$name=$version" >>"$work/$name.fetch.log" 2>&1); then
      log "$name $version"
      echo "$name=$version" >>"$stage/versions"
      version=${version#*:}
      echo "$work/$name-${version%-*}"
      return
    fi
    log "$name $version could not be fetched"
  done
  cat "$work/$name.fetch.log" >&2
  log "no version of $name could be fetched"
  exit 1
}

build_log() { echo "$work/$1.build.log"; }
run_logged() {
  local name=$1
  shift
  if ! "$@" >>"$(build_log "$name")" 2>&1; then
    tail -n 40 "$(build_log "$name")" >&2
    log "$name failed: $*"
    exit 1
  fi
}

# Sets $prefix to the folder NAME-KEY of $cache. A finished build there is
# printed and ends the script; otherwise this takes the folder's lock (a run
# building it meanwhile is waited for) and makes $work and an empty $stage, the
# folder itself: built in place (the .pc files name it), and marked complete
# only once finished, so an unfinished one is started again.
begin_cached_build() {
  local name=$1 key=$2
  prefix=$cache/$name-$key
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
  mkdir -p "$cache"
  exec 9>"$cache/$name-$key.lock"
  flock 9
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
  started=$SECONDS
  work=$(mktemp -d "${TMPDIR:-/tmp}/halvicor-$name.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  stage=$prefix
  rm -rf "$stage"
  mkdir -p "$stage"
}

# Marks the folder that begin_cached_build began finished, and prints it.
end_cached_build() {
  touch "$prefix/.complete"
  log "done in $((SECONDS - started)) s"
  echo "$prefix"
}

# libcurl as the core uses it: HTTP and HTTPS (and SOCKS, on by default) with
# zlib; every other protocol, and libraries the core does not need, left out.
curl_core_features=(--without-brotli --without-zstd --without-libpsl --without-libidn2
  --without-nghttp2 --without-ngtcp2 --without-nghttp3 --without-libssh2 --without-libssh --without-librtmp
  --without-libgsasl --without-gssapi --disable-ldap --disable-ldaps --disable-rtsp --disable-dict
  --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp --disable-gopher
  --disable-mqtt --disable-ftp --disable-file --disable-manual --disable-ntlm-wb)

# Unpacks curl's source, as Debian patches it, in its OpenSSL flavour: Debian's
# series ends with the renames of its GnuTLS and NSS flavours, taken back here;
# its patches change what the configure script is made from, so that is made
# again. Prints the folder.
# (Run in a command substitution, where bash drops errexit: each step is checked.)
curl_source() {
  local dir
  dir=$(fetch "$@") || exit 1
  (cd "$dir" && run_logged curl patch -R -p1 -i debian/patches/99_nss.patch &&
    run_logged curl patch -R -p1 -i debian/patches/90_gnutls.patch && run_logged curl autoreconf -fi) || exit 1
  echo "$dir"
}

# Installs the library, its headers and its pkg-config file from a configured tree.
curl_install() {
  (cd "$1" && run_logged curl make -j"$jobs" -C lib install && run_logged curl make -C include install &&
    run_logged curl make install-pkgconfigDATA)
}
