// Form rules shared by the session pages.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export const isEmail = (value: string) => EMAIL.test(value.trim());
export const hasLetterAndDigit = (value: string) => /[A-Za-z]/.test(value) && /\d/.test(value);
export const isStrongPassword = (value: string) => value.length >= 8 && hasLetterAndDigit(value);
