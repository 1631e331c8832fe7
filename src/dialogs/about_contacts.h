// The maker's contacts shown in the About dialog, all in one place. The
// dialog writes each after its fixed beginning.
#pragma once

inline constexpr char kContactEmail[] = "info@rov.example.com";
inline constexpr char kContactWeb[] = "www.rov.example.org";
inline constexpr char kFirstContactName[] = "Jan Vzorovy";
inline constexpr char kFirstContactPhone[] = "+421 000 000 001";
inline constexpr char kSecondContactName[] = "Eva Ukazkova";
inline constexpr char kSecondContactPhone[] = "+421 000 000 002";
