// The time of day, the date and the millisecond delay.
#pragma once

#include <cstdint>

void Delay(uint16_t ms);
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday);
