#pragma once

// What the program expects of the machine it runs on, named once.
namespace sys {

// The image name of the database server's guardian process.
inline constexpr char FirebirdGuardianName[] = "fbguard";
// The guardian's executable: present when the server's package is installed.
inline constexpr char FirebirdGuardianPath[] = "/usr/sbin/fbguard";
// The init system's name of the database server.
inline constexpr char FirebirdServiceName[] = "firebird3.0";
// The script beside the program that installs the database server.
inline constexpr char FirebirdInstallerName[] = "instalar-firebird.sh";

} // namespace sys
