# The project's version, one number for the Linux build, the Windows build
# (autorun/) and the Debian package; --version names it.
set(KT_VERSION 0.1.0)
